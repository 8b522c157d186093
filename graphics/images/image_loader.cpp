#include "graphics/images/image_loader.h"

#include "graphics/images/image_file.h"
#include "graphics/sprites/sprite.h"

std::unique_ptr<sprite> image_file_loader::Load(const char *name, int frame, const char *archive,
                                                int *frameCount) {
  return LoadImageFile(name, frame, archive, frameCount);
}

void image_file_loader::CloseStreams() {
  CloseImageStreams();
}

std::unique_ptr<sprite> LoadSourceImage(image_loader *loader, const char *name, int frame,
                                        const char *archive, int *frameCount) {
  if (frameCount) *frameCount = 1;
  if (!loader) return nullptr;
  return loader->Load(name, frame, archive, frameCount);
}

void CloseSourceImages(image_loader *loader) {
  if (loader) loader->CloseStreams();
}
