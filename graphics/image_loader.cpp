/*
 * Forwards image requests to a file-local copy of the installed function pointers.
 */
#include "graphics/image_loader.h"

namespace {
image_loader Installed;
}

void SetImageLoader(const image_loader &loader) { Installed = loader; }

const image_loader &ImageLoader() { return Installed; }

sprite *LoadSourceImage(const char *name, int frame, const char *archive, int *frameCount) {
  // Set first, so the caller reads 1 even without a loader.
  if (frameCount) *frameCount = 1;
  if (!Installed.Load) return nullptr;
  return Installed.Load(name, frame, archive, frameCount);
}

void CloseSourceImages() {
  if (Installed.CloseStreams) Installed.CloseStreams();
}
