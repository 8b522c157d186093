#pragma once
// A video clip read frame by frame (in place of the system's AVI file
// reader): opens a clip, tells its length and gives any frame by number as
// a packed device-independent bitmap: a 40-byte info header followed by the
// pixels, bottom row first. Frames become 24-bit pictures (blue, green,
// red, rows padded to 4 bytes), or 32-bit ones with alpha when the clip
// carries alpha; palette clips give 8-bit bitmaps, which the image loader
// refuses as it always has.
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class video_clip {
public:
  virtual ~video_clip() = default;
  // Host path; null when the file is no clip with a video stream.
  static std::unique_ptr<video_clip> Open(const char *path);

  virtual int Length() const = 0;
  // False for a frame outside the clip or one that does not decode.
  virtual bool Frame(int index, std::vector<uint8_t> &dib) = 0;
};

} // namespace platform
