#pragma once
// Where sprites get the pixels of their source images (sprite::CreateBitData,
// font::LoadGlyphImage): from the loader they are handed (graphics_services).
// The program hands them the image files (image_file_loader); tests hand
// them loaders that serve pictures of their own. Without a loader no source
// image loads.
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

// Through the loader; null when there is none (frameCount, when given, is
// then 1).
std::unique_ptr<sprite> LoadSourceImage(image_loader *loader, const char *name, int frame,
                                        const char *archive, int *frameCount);
void CloseSourceImages(image_loader *loader);
