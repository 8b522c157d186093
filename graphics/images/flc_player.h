#pragma once
// The reader of FLIC animations (FLI and FLC). It keeps one animation open
// between requests, because a sprite bank takes the frames of an animation
// one after another: asking for frame n + 1 after frame n decodes one more
// frame chunk; an earlier frame rewinds to the first chunk. The file itself
// is open only during a request and reopened at the saved position.
#include "graphics/images/decoded_image.h"
#include "graphics/images/flc_frame.h"

#include <cstdint>
#include <string>
#include <vector>

struct file_stream;

class flc_player {
public:
  static constexpr uint16_t FLC_TypeFli = 0xAF11;
  static constexpr uint16_t FLC_TypeFlc = 0xAF12;

  ~flc_player() { Close(); }

  bool Open(const char *name);
  void Close();
  bool DecodeFrame();
  // The w x h pixels at (x, y) of a frame as colour words of the given
  // bits (15, 16: two bytes each; 24: blue, green, red); null for a frame
  // at or beyond the count or a rectangle outside the picture.
  const uint8_t *GetFrame(int frame, int x, int y, int h, int w, int bits);
  bool Reopen();
  void CloseFile();

  // One frame of the named animation as a picture (flags 6: key from the
  // first pixel). False when the file is no FLIC or the frame is beyond
  // its count; frameCount receives the count of frames when it is given.
  bool LoadFrame(const char *name, int frame, int bits, decoded_image &out, int *frameCount);

  const std::string &FileName() const { return Name; }
  int Frames() const { return FrameCount; }
  int Width() const { return Picture.Width; }
  int Height() const { return Picture.Height; }
  int FrameNumber() const { return Current; }
  // Frame chunks decoded since the animation was opened (for tests).
  int ChunksDecoded() const { return Decoded; }

private:
  std::string Name;
  file_stream *File = nullptr;
  int FrameCount = 0;
  int Current = -1;
  uint32_t ReadPos = 0;
  uint32_t FirstFramePos = 0;
  int Decoded = 0;
  flc_frame Picture;
  std::vector<uint8_t> Output;
  std::vector<uint8_t> Chunk;
};

// The one reader the image loader uses.
flc_player &TheFlcPlayer();

// True when the name ends in the extension (any letter case).
bool NameEndsWith(const char *name, const char *ext);
