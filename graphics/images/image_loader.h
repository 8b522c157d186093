#pragma once
// Where sprites get the pixels of their source images (sprite::CreateBitData,
// font::LoadGlyphImage): from the loader installed now. The program installs
// the image files (image_file_loader); tests install loaders that serve
// pictures of their own. Without a loader no source image loads.
#include <memory>

class sprite;

class image_loader {
public:
  virtual ~image_loader() = default;
  // A new sprite with the frame's pixels in the display format, flags
  // IMG_KeyBlack or IMG_Alpha; null when the file cannot be read.
  // frameCount, when given, receives the number of frames of the source.
  virtual std::unique_ptr<sprite> Load(const char *name, int frame, const char *archive, int *frameCount) = 0;
  // Closes the animation readers that Load keeps open between calls.
  virtual void CloseStreams() {}
};

// The image files on disk and in archives (image_file.h).
class image_file_loader : public image_loader {
public:
  std::unique_ptr<sprite> Load(const char *name, int frame, const char *archive, int *frameCount) override;
  void CloseStreams() override;
};

// The installed loader (not owned; its owner removes it, null, before it
// goes), or null.
image_loader *ImageLoader();
void SetImageLoader(image_loader *loader);

// Through the installed loader; null when there is none.
std::unique_ptr<sprite> LoadSourceImage(const char *name, int frame, const char *archive, int *frameCount);
void CloseSourceImages();
