#include "graphics/images/image_loader.h"

#include "graphics/images/image_file.h"

namespace {
// The image files on disk and in archives, unless someone installs another.
image_loader Installed{&LoadImageFile, &CloseImageStreams};
} // namespace

void SetImageLoader(const image_loader &loader) {
  Installed = loader;
}

const image_loader &ImageLoader() {
  return Installed;
}

sprite *LoadSourceImage(const char *name, int frame, const char *archive, int *frameCount) {
  if (frameCount) *frameCount = 1;
  if (!Installed.Load) return nullptr;
  return Installed.Load(name, frame, archive, frameCount);
}

void CloseSourceImages() {
  if (Installed.CloseStreams) Installed.CloseStreams();
}
