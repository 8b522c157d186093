#pragma once
// Where sprites get their source images from. The image loading module
// installs its loader at start-up; until then (and in tests that give
// sprites their pixels directly) no image can be loaded.
class sprite;

struct image_loader {
  // A new sprite (owned by the caller) with the frame's pixels in the
  // display format, flags 2 or 10; null when the file cannot be read.
  // frameCount, when given, receives the number of frames of the source.
  sprite *(*Load)(const char *name, int frame, const char *archive, int *frameCount) = nullptr;
  // Closes the animation readers that Load keeps open between calls.
  void (*CloseStreams)() = nullptr;
};

void SetImageLoader(const image_loader &loader);
const image_loader &ImageLoader();

// Through the installed loader; null when there is none.
sprite *LoadSourceImage(const char *name, int frame, const char *archive, int *frameCount);
void CloseSourceImages();
