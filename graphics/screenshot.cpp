// Screenshots of the video device: 24-bit BMP files named
// "<directory>screenshot<N>.bmp" with the first N that is free.
#include "graphics/screenshot.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/little_endian.h"
#include "engine/log/log.h"
#include "engine/result.h"
#include "graphics/video_device.h"

using namespace platform;

namespace {

// The error_code overload reports failure instead of throwing; a path that cannot be queried
// counts as absent.
bool Exists(const std::string &path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

} // namespace

std::vector<uint8_t> EncodeScreenshotBmp(const surface_desc &desc, uint32_t rMask, uint32_t gMask,
                                         uint32_t bMask, int bits) {
  const uint32_t w = static_cast<uint32_t>(desc.Width);
  const uint32_t h = static_cast<uint32_t>(desc.Height);
  // Every row of a BMP is padded to a multiple of four bytes.
  const uint32_t row = (w * 3 + 3) & ~3u;
  // The row size already includes the padding: a width of 5 gives 15 bytes of pixels, rounded up
  // to 16.
  const uint32_t image = row * h;
  // Zero filling covers the row padding and the header fields not set below, among them
  // compression, where 0 means uncompressed. Pixels start at 54, after a 14-byte file header and a
  // 40-byte info header.
  std::vector<uint8_t> out(54 + static_cast<std::size_t>(image), 0);
  out[0] = 'B';
  out[1] = 'M';
  PutU32(out.data() + 2, 54 + image);
  PutU32(out.data() + 10, 54);
  PutU32(out.data() + 14, 40);
  PutU32(out.data() + 18, w);
  PutU32(out.data() + 22, h);
  PutU16(out.data() + 26, 1);
  PutU16(out.data() + 28, 24);
  PutU32(out.data() + 34, image);
  PutU32(out.data() + 38, 300);
  PutU32(out.data() + 42, 300);

  const auto *pixels = static_cast<const uint8_t *>(desc.Pixels);
  std::size_t at = 54;
  // A positive height in the header means bottom-up rows, so the last surface row goes first.
  // Testing before the decrement ends the unsigned count at 0 without wrapping.
  for (uint32_t y = h; y-- > 0;) {
    const uint8_t *src = pixels + static_cast<std::size_t>(y) * desc.Pitch;
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t p = GetU16(src + x * 2);
      // Each channel ends at the top of its byte. With 5-6-5 pixels and bits 16, full blue 31
      // becomes 248, green 0x7E0 >> 3 gives 252 and red 0xF800 >> 8 gives 248.
      out[at + x * 3] = static_cast<uint8_t>((p & bMask & 0xFF) << 3);
      out[at + x * 3 + 1] = static_cast<uint8_t>((p & gMask) >> (bits - 13));
      out[at + x * 3 + 2] = static_cast<uint8_t>((p & rMask) >> (bits - 8));
    }
    at += row;
  }
  return out;
}

std::string ScreenshotName(const std::string &directory) {
  std::string dir = directory;
  // An empty directory gets no slash, which keeps the name relative instead of pointing at the
  // root.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  std::string name;
  for (int n = 0; n <= 65535; ++n) {
    name = dir + "screenshot" + std::to_string(n) + ".bmp";
    if (!Exists(name)) break;
  }
  return name;
}

int video_device::WriteScreenshot(display_surface *surface) {
  std::error_code error;
  std::string dir = std::filesystem::current_path(error).string();
  return WriteScreenshotIn(surface, dir);
}

int video_device::WriteScreenshotIn(display_surface *surface, const std::string &directory) {
  if (!surface) return RES_Fail;
  std::string name = ScreenshotName(directory);

  surface_desc desc;
  if (LockSurface(surface, &desc) != DISPLAY_Ok) {
    LogPrint(LOG_Error, "video_device : the screen cannot be read for %s", name.c_str());
    return RES_Fail;
  }
  std::vector<uint8_t> bmp = EncodeScreenshotBmp(desc, RMask, GMask, BMask, Bits);
  // The encoder has copied the pixels, so the surface is not held locked during the file work.
  UnlockSurface(surface);

  std::FILE *file = std::fopen(name.c_str(), "wb");
  if (!file) {
    LogPrint(LOG_Error, "video_device : cannot create %s", name.c_str());
    return RES_Fail;
  }
  bool written = std::fwrite(bmp.data(), 1, bmp.size(), file) == bmp.size();
  // fclose stands first so that it runs even after a short write; it can also fail itself while
  // flushing buffered data.
  written = std::fclose(file) == 0 && written;
  if (!written) {
    LogPrint(LOG_Error, "video_device : cannot write %s", name.c_str());
    // Removing the partial file leaves its number free for the next screenshot.
    std::remove(name.c_str());
    return RES_Fail;
  }
  return RES_Ok;
}

int video_device::SaveScreenshot(const std::string &directory) {
  if (directory.empty()) return WriteScreenshot(RenderTarget());
  return WriteScreenshotIn(RenderTarget(), directory);
}
