// libFuzzer entry for one image reader, chosen at compile time by
// FUZZ_READER (bmp, dib, tga, pcx, psd, gif, flc). Built by tools/fuzz.sh.
#include "graphics/images/flc_frame.h"
#include "graphics/images/image_decoders.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#define STR2(x) #x
#define STR(x) STR2(x)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
  const char *reader = STR(FUZZ_READER);
  decoded_image img;
  if (!std::strcmp(reader, "bmp")) DecodeBmp(data, size, 16, img);
  if (!std::strcmp(reader, "dib")) DecodeDib(data, size, 15, img);
  if (!std::strcmp(reader, "tga")) DecodeTga(data, size, 16, img);
  if (!std::strcmp(reader, "pcx")) DecodePcx(data, size, 16, img);
  if (!std::strcmp(reader, "psd")) DecodePsd(data, size, 16, img);
  if (!std::strcmp(reader, "gif")) DecodeGif(data, size, 16, img);
  if (!std::strcmp(reader, "flc") && size >= 4) {
    // Two bytes of width and height, then sub-chunks of one frame chunk.
    flc_frame frame;
    if (frame.Resize(1 + data[0] % 64, 1 + data[1] % 64))
      frame.ApplySubChunks(data + 4, size - 4, data[2] | data[3] << 8);
  }
  return 0;
}
