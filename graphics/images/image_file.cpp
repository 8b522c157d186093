/*
 * Turns image files, or image data already in memory, into sprites. Decoders fill a decoded_image,
 * and SpriteFromImage packs its pixels into a new sprite's byte buffer. LoadImageFile tries the
 * FLIC and AVI readers first, and reads the file whole for the still-picture decoders only when
 * both give nothing. Both animation readers persist between calls, so successive frames of one
 * clip need no reopening, until CloseImageStreams drops them.
 */
#include "graphics/images/image_file.h"

#include "engine/files/file_stream.h"
#include "engine/log/log.h"
#include "graphics/display_format.h"
#include "graphics/images/decoded_image.h"
#include "graphics/images/flc_player.h"
#include "graphics/images/image_decoders.h"
#include "graphics/sprites/sprite.h"
#include "platform/path_resolver.h"
#include "platform/video_clip.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

int DisplayBits() {
  return DisplayFormat().Bits;
}

// The sprite gets an empty name here; LoadImageFile and LoadAviFrame set the file name afterwards,
// while LoadBmp and its siblings leave it empty.
std::unique_ptr<sprite> Decoded(decoder_fn fn, const uint8_t *file, std::size_t size) {
  decoded_image img;
  if (!file || !fn(file, size, DisplayBits(), img)) return nullptr;
  return SpriteFromImage(img, "");
}

// The one open AVI clip.
struct avi_reader {
  std::string Name;
  std::unique_ptr<platform::video_clip> Clip;
};

// Built on the first call and shared by all callers: asking for frames of two clips in turn
// reopens a clip each time.
avi_reader &TheAviReader() {
  static avi_reader reader;
  return reader;
}

} // namespace

std::unique_ptr<sprite> SpriteFromImage(const decoded_image &img, const char *name) {
  std::unique_ptr<sprite> s(new (std::nothrow) sprite);
  if (!s) return nullptr;
  s->Init(name ? name : "", img.Width, img.Height, 0, 0, static_cast<uint8_t>(img.Flags), 0, true);
  // Checked before any pixel is written, since the loops below do no bounds checks of their own.
  if (!s->Data || s->DataCapacity < s->RawSize()) return nullptr;
  uint8_t *out = s->Data.get();
  std::size_t n = img.Color.size();
  if (img.Flags & SPR_Alpha) {
    // Three bytes a pixel: the colour's low byte, its high byte, then alpha. Colour 0xF81F with
    // alpha 128 becomes 1F F8 80.
    for (std::size_t i = 0; i < n; ++i, out += 3) {
      out[0] = static_cast<uint8_t>(img.Color[i]);
      out[1] = static_cast<uint8_t>(img.Color[i] >> 8);
      out[2] = img.Alpha[i];
    }
  } else {
    for (std::size_t i = 0; i < n; ++i, out += 2) {
      out[0] = static_cast<uint8_t>(img.Color[i]);
      out[1] = static_cast<uint8_t>(img.Color[i] >> 8);
    }
  }
  return s;
}

std::unique_ptr<sprite> LoadBmp(const uint8_t *file, std::size_t size) {
  return Decoded(DecodeBmp, file, size);
}
std::unique_ptr<sprite> LoadPsd(const uint8_t *file, std::size_t size) {
  return Decoded(DecodePsd, file, size);
}
std::unique_ptr<sprite> LoadPcx(const uint8_t *file, std::size_t size) {
  return Decoded(DecodePcx, file, size);
}
std::unique_ptr<sprite> LoadTga(const uint8_t *file, std::size_t size) {
  return Decoded(DecodeTga, file, size);
}
std::unique_ptr<sprite> LoadGif(const uint8_t *file, std::size_t size) {
  return Decoded(DecodeGif, file, size);
}
std::unique_ptr<sprite> SpriteFromDib(const uint8_t *dib, std::size_t size) {
  return Decoded(DecodeDib, dib, size);
}

std::unique_ptr<sprite> LoadFlcFrame(const char *name, int frame, const char *, int *frameCount) {
  decoded_image img;
  if (!TheFlcPlayer().LoadFrame(name, frame, DisplayBits(), img, frameCount)) return nullptr;
  std::unique_ptr<sprite> s = SpriteFromImage(img, name);
  if (s) s->FrameIndex = frame;
  return s;
}

std::unique_ptr<sprite> LoadAviFrame(const char *name, int frame, const char *, int *frameCount) {
  // Tested before the reader is touched, so a request for another kind of file leaves the open
  // clip alone.
  if (!NameEndsWith(name, "avi")) return nullptr;
  avi_reader &avi = TheAviReader();
  if (!avi.Clip || avi.Name != name) {
    // Switching clips releases the old one first; a clip that fails to
    // open leaves the reader empty, so the next request opens again.
    avi.Clip.reset();
    avi.Name.clear();
    avi.Clip = platform::video_clip::Open(platform::ResolvePath(name).c_str());
    if (!avi.Clip) return nullptr;
    avi.Name = name;
  }
  std::vector<uint8_t> dib;
  // A frame that cannot be had fails this request only; the clip stays open for the next one.
  if (!avi.Clip->Frame(frame, dib)) return nullptr;
  std::unique_ptr<sprite> s = SpriteFromDib(dib.data(), dib.size());
  if (!s) return nullptr;
  s->FrameIndex = frame;
  s->SetFileName(name);
  if (frameCount) *frameCount = avi.Clip->Length();
  return s;
}

void CloseImageStreams() {
  TheFlcPlayer().Close();
  TheAviReader().Clip.reset();
  TheAviReader().Name.clear();
}

std::unique_ptr<sprite> LoadImageFile(const char *name, int frame, const char *archive, int *frameCount) {
  // Set before the early returns, so a null name still reports one frame.
  if (frameCount) *frameCount = 1;
  if (!name) return nullptr;
  if (std::unique_ptr<sprite> s = LoadFlcFrame(name, frame, archive, frameCount)) return s;
  if (std::unique_ptr<sprite> s = LoadAviFrame(name, frame, archive, frameCount)) return s;
  file_stream *f = FileOpen(name, archive, FILE_Anywhere);
  if (!f) return nullptr;
  unsigned size = FileSize(f);
  // An empty file still gets a one-byte block, so that null means only a failed allocation; the
  // read is then skipped.
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size ? size : 1]);
  bool read = block && (size == 0 || FileRead(f, block.get(), size));
  // Closed before the result is looked at, so a failed allocation or read does not leak the
  // stream.
  FileClose(f);
  if (!read) return nullptr;
  // The order matters: Targa has no signature at its start and DecodeTga checks just a few header
  // fields, so it comes last, after the formats with firmer marks.
  const decoder_fn decoders[] = {DecodeBmp, DecodePsd, DecodeGif, DecodePcx, DecodeTga};
  std::unique_ptr<sprite> s;
  for (decoder_fn fn : decoders)
    if ((s = Decoded(fn, block.get(), size))) break;
  if (s) {
    s->SetFileName(name);
    // The FLIC and AVI attempts were handed the same pointer, so the count is put back to 1 for a
    // still picture.
    if (frameCount) *frameCount = 1;
  } else {
    LogPrint(LOG_Error, "LoadImageFile : \"%s\" is no picture that can be read", name);
  }
  return s;
}
