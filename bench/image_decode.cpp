// Decoding 512 x 512 pictures (BMP, TGA, PSD, GIF) with the engine's
// decoders against stb_image decoding the same files plus a conversion to
// 5-6-5, in one run. The ratio to report: stb time / engine time.
#include "graphics/images/image_decoders.h"
#include "tests/testing/image_writers.h"

#include <benchmark/benchmark.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_PSD
#define STBI_ONLY_GIF
#include <stb/stb_image.h>

#include <string>
#include <vector>

using namespace image_fixtures;

namespace {

// Pictures with the mix of flat areas and detail of the game's artwork, so
// the run-length formats have runs to find.
rgba_image Artwork(int w, int h) {
  rgba_image img = Pattern(w, h, 5);
  // Two of every three 16 px cells along a row get one flat colour, which depends only on the
  // cell's column; the third keeps the pattern's detail. At x = 32, y = 0 the cell sum is 2, so
  // the four channels become 34, 74, 114 and 154. Larger sums wrap at 256 in the cast.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((x / 16 + y / 16) % 3 != 0)
        for (int c = 0; c < 4; ++c)
          img.Px[(std::size_t(y) * w + x) * 4 + c] = uint8_t((x / 16) * 17 + c * 40);
  return img;
}

indexed_image IndexedArtwork(int w, int h) {
  indexed_image img = IndexedPattern(w, h, 5);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((x / 16 + y / 16) % 3 != 0) img.Index[std::size_t(y) * w + x] = uint8_t(x / 16);
  return img;
}

const std::string &File(int kind) {
  // Encoded once, on the first call, which both benchmarks make before their timed loops. The
  // order here must match the tables in Decoder and Name, since one kind indexes all three.
  static std::vector<std::string> files = [] {
    rgba_image img = Artwork(512, 512);
    return std::vector<std::string>{WriteBmp(img, 24), WriteTga(img, 24, true, false), WritePsd(img, 3, true),
                                    WriteGif(IndexedArtwork(512, 512))};
  }();
  return files[kind];
}

decoder_fn Decoder(int kind) {
  const decoder_fn fns[] = {DecodeBmp, DecodeTga, DecodePsd, DecodeGif};
  return fns[kind];
}

const char *Name(int kind) {
  const char *names[] = {"bmp", "tga_rle", "psd_rle", "gif"};
  return names[kind];
}

void BM_Engine(benchmark::State &state) {
  int kind = static_cast<int>(state.range(0));
  const std::string &file = File(kind);
  for (auto _ : state) {
    // A fresh image each pass, so no buffer carries over from the pass before.
    decoded_image img;
    bool ok = Decoder(kind)(reinterpret_cast<const uint8_t *>(file.data()), file.size(), 16, img);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(img.Color.data());
  }
  state.SetLabel(Name(kind));
  // Counts the 16-bit pixels produced, 524288 bytes a pass, not the file's size, so both decoders'
  // rates compare directly.
  state.SetBytesProcessed(int64_t(state.iterations()) * 512 * 512 * 2);
}

void BM_StbImage(benchmark::State &state) {
  int kind = static_cast<int>(state.range(0));
  const std::string &file = File(kind);
  std::vector<uint16_t> out(512 * 512);
  for (auto _ : state) {
    int w, h, n;
    // The last argument forces three channels whatever the file holds, hence the stride of 3
    // below.
    unsigned char *px = stbi_load_from_memory(reinterpret_cast<const stbi_uc *>(file.data()),
                                              int(file.size()), &w, &h, &n, 3);
    // A failed decode returns null and skips the conversion; w * h must not exceed the 512 x 512
    // of out.
    for (int i = 0; px && i < w * h; ++i)
      out[i] = PackColor(px[i * 3], px[i * 3 + 1], px[i * 3 + 2], 16);
    stbi_image_free(px);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(Name(kind));
  state.SetBytesProcessed(int64_t(state.iterations()) * 512 * 512 * 2);
}

} // namespace

// Both ends are included: kinds 0 to 3.
BENCHMARK(BM_Engine)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StbImage)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
