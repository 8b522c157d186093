/*
 * Routes image requests through one replaceable loader, held as a plain pointer that must outlive
 * its installation. image_file_loader forwards to the image file functions.
 */
#include "graphics/images/image_loader.h"

#include "graphics/images/image_file.h"
#include "graphics/sprites/sprite.h"

namespace {
image_loader *Installed = nullptr;
} // namespace

std::unique_ptr<sprite> image_file_loader::Load(const char *name, int frame, const char *archive,
                                                int *frameCount) {
  return LoadImageFile(name, frame, archive, frameCount);
}

void image_file_loader::CloseStreams() {
  CloseImageStreams();
}

image_loader *ImageLoader() {
  return Installed;
}

void SetImageLoader(image_loader *loader) {
  Installed = loader;
}

std::unique_ptr<sprite> LoadSourceImage(const char *name, int frame, const char *archive, int *frameCount) {
  // Written before the loader check, so callers get a count of 1 even with none installed.
  if (frameCount) *frameCount = 1;
  if (!Installed) return nullptr;
  return Installed->Load(name, frame, archive, frameCount);
}

void CloseSourceImages() {
  if (Installed) Installed->CloseStreams();
}
