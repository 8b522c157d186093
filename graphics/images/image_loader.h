#pragma once
// Where sprites get their source images from: the image files
// (image_file.h) unless another loader is installed (tests that give
// sprites their pixels directly install their own, or none).
class sprite;

struct image_loader {
  // A new sprite (owned by the caller) with the frame's pixels in the
  // display format, flags IMG_KeyBlack or IMG_Alpha; null when the file
  // cannot be read.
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
