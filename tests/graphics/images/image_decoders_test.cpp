#include "graphics/images/image_decoders.h"
#include "tests/testing/image_writers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace image_fixtures;

namespace {

bool Decode(decoder_fn fn, const std::string &file, decoded_image &out, int bits = 16) {
  // An exact-size heap copy, so a read past the end is caught by the
  // sanitizer build.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[file.size() ? file.size() : 1]);
  std::copy(file.begin(), file.end(), copy.get());
  return fn(copy.get(), file.size(), bits, out);
}

std::vector<uint8_t> ExpectedAlpha(const rgba_image &img) {
  std::vector<uint8_t> a;
  for (int y = 0; y < img.H; ++y)
    for (int x = 0; x < img.W; ++x)
      a.push_back(img.At(x, y)[3]);
  return a;
}

// Every prefix of a valid file is refused (or, where noted, at least
// decodes without touching memory outside the file).
void ExpectTruncationsRefused(decoder_fn fn, const std::string &file, std::size_t mayPassFrom) {
  for (std::size_t n = 0; n < file.size(); ++n) {
    decoded_image img;
    bool ok = Decode(fn, file.substr(0, n), img);
    if (n < mayPassFrom) {
      EXPECT_FALSE(ok) << "prefix of " << n << " bytes";
    }
  }
}

TEST(BmpDecoder, TwentyFourBitRowsArePaddedToFourBytes) {
  for (int w = 1; w <= 6; ++w) {
    for (bool topDown : {false, true}) {
      rgba_image img = Pattern(w, 3, w);
      decoded_image out;
      ASSERT_TRUE(Decode(DecodeBmp, WriteBmp(img, 24, topDown), out)) << w;
      EXPECT_EQ(out.Width, w);
      EXPECT_EQ(out.Height, 3);
      EXPECT_EQ(out.Flags, IMG_KeyBlack);
      EXPECT_EQ(out.Color, ExpectedColors(img, 16)) << "width " << w << " top-down " << topDown;
      EXPECT_TRUE(out.Alpha.empty());
    }
  }
}

TEST(BmpDecoder, ThirtyTwoBitCarriesAlphaUnlessItIsAllZero) {
  rgba_image img = Pattern(5, 4, 9);
  decoded_image out;
  ASSERT_TRUE(Decode(DecodeBmp, WriteBmp(img, 32), out));
  EXPECT_EQ(out.Flags, IMG_Alpha);
  EXPECT_EQ(out.Color, ExpectedColors(img, 16));
  EXPECT_EQ(out.Alpha, ExpectedAlpha(img));

  for (std::size_t i = 3; i < img.Px.size(); i += 4)
    img.Px[i] = 0; // the fourth byte is padding
  ASSERT_TRUE(Decode(DecodeBmp, WriteBmp(img, 32), out));
  EXPECT_EQ(out.Flags, IMG_KeyBlack);
  EXPECT_EQ(out.Color, ExpectedColors(img, 16));
}

TEST(BmpDecoder, FiveFiveFiveDisplay) {
  rgba_image img = Pattern(4, 2, 3);
  decoded_image out;
  ASSERT_TRUE(Decode(DecodeBmp, WriteBmp(img, 24), out, 15));
  EXPECT_EQ(out.Color, ExpectedColors(img, 15));
}

TEST(BmpDecoder, RefusesOtherVariantsAndDamagedFiles) {
  std::string good = WriteBmp(Pattern(3, 3), 24);
  struct {
    const char *what;
    std::size_t at;
    char value;
  } patches[] = {
      {"signature", 0, 'X'},
      {"16-bit pixels", 14 + 14, 16},
      {"run-length compression", 14 + 16, 1},
      {"header size below 40", 14, 12},
      {"width of zero", 14 + 4, 0},
  };
  for (auto p : patches) {
    std::string bad = good;
    bad[p.at] = p.value;
    if (std::string(p.what) == "width of zero") bad[14 + 4] = 0;
    decoded_image out;
    EXPECT_FALSE(Decode(DecodeBmp, bad, out)) << p.what;
  }
  // A header that announces more pixels than the file holds.
  std::string huge = good;
  huge[14 + 8 + 2] = 0x7F; // height 0x7F0003
  decoded_image out;
  EXPECT_FALSE(Decode(DecodeBmp, huge, out));
  ExpectTruncationsRefused(DecodeBmp, good, good.size());
}

TEST(DibDecoder, PixelsFollowTheInfoHeader) {
  rgba_image img = Pattern(2, 2);
  std::string dib = WriteBmp(img, 24).substr(14);
  decoded_image out;
  ASSERT_TRUE(Decode(DecodeDib, dib, out));
  EXPECT_EQ(out.Color, ExpectedColors(img, 16));
  ExpectTruncationsRefused(DecodeDib, dib, dib.size());
}

TEST(TgaDecoder, AllVariants) {
  for (int depth : {24, 32})
    for (bool rle : {false, true})
      for (bool top : {false, true})
        for (std::string id : {std::string(), std::string("made by a test")}) {
          rgba_image img = Pattern(7, 5, depth + rle);
          // Some repeats across row ends for the run-length packets.
          for (int i = 5 * 4; i < 10 * 4; ++i)
            img.Px[i] = img.Px[i % 4];
          decoded_image out;
          std::string file = WriteTga(img, depth, rle, top, id);
          ASSERT_TRUE(Decode(DecodeTga, file, out)) << depth << rle << top << id;
          EXPECT_EQ(out.Color, ExpectedColors(img, 16)) << depth << rle << top << id;
          EXPECT_EQ(out.Flags, depth == 32 ? IMG_Alpha : IMG_KeyBlack);
          if (depth == 32) {
            EXPECT_EQ(out.Alpha, ExpectedAlpha(img));
          }
          ExpectTruncationsRefused(DecodeTga, file, file.size());
        }
}

TEST(TgaDecoder, APacketPastTheLastPixelIsCut) {
  rgba_image img = Pattern(2, 2);
  std::string file = WriteTga(img, 24, true, true).substr(0, 18);
  file.push_back(char(0x80 | 127)); // 128 copies of one pixel for a 4-pixel image
  file += "\x10\x20\x30";
  decoded_image out;
  ASSERT_TRUE(Decode(DecodeTga, file, out));
  EXPECT_EQ(out.Color[3], PackColor(0x30, 0x20, 0x10, 16));
}

TEST(TgaDecoder, RefusesColourMapsAndOtherTypes) {
  std::string good = WriteTga(Pattern(2, 2), 24, false, false);
  for (auto patch : {std::pair<int, char>{1, 1}, {2, 1}, {2, 3}, {16, 16}, {16, 8}}) {
    std::string bad = good;
    bad[patch.first] = patch.second;
    decoded_image out;
    EXPECT_FALSE(Decode(DecodeTga, bad, out)) << patch.first << "=" << int(patch.second);
  }
}

TEST(PcxDecoder, OnePlaneWithPaletteAndOddWidth) {
  for (int w : {1, 5, 8}) {
    indexed_image img = IndexedPattern(w, 4, w);
    decoded_image out;
    ASSERT_TRUE(Decode(DecodePcx, WritePcx(img), out)) << w;
    EXPECT_EQ(out.Width, w);
    EXPECT_EQ(out.Color, ExpectedColors(img, 16)) << w;
  }
}

TEST(PcxDecoder, ThreePlanesUseBytesPerLine) {
  rgba_image img = Pattern(5, 3);
  decoded_image out;
  ASSERT_TRUE(Decode(DecodePcx, WritePcxRgb(img, 6), out));
  EXPECT_EQ(out.Color, ExpectedColors(img, 16));
  std::string file = WritePcxRgb(img, 6);
  ExpectTruncationsRefused(DecodePcx, file, file.size());
}

TEST(PcxDecoder, RefusesWhatItCannotRead) {
  std::string good = WritePcx(IndexedPattern(4, 4));
  struct {
    const char *what;
    int at;
    char value;
  } patches[] = {
      {"manufacturer", 0, 9},
      {"4 bits per plane", 3, 4},
      {"two planes", 65, 2},
      {"bytes per line below width", 66, 2},
  };
  for (auto p : patches) {
    std::string bad = good;
    bad[p.at] = p.value;
    decoded_image out;
    EXPECT_FALSE(Decode(DecodePcx, bad, out)) << p.what;
  }
  std::string inverted = good;
  inverted[8] = 0; // xmax 0 below xmin 1
  inverted[4] = 1;
  decoded_image out;
  EXPECT_FALSE(Decode(DecodePcx, inverted, out));
  // A one-plane file too small to hold its palette.
  EXPECT_FALSE(Decode(DecodePcx, good.substr(0, 300), out));
}

TEST(PsdDecoder, RawAndPackBitsWithThreeToFiveChannels) {
  for (int channels : {3, 4, 5})
    for (bool rle : {false, true}) {
      rgba_image img = Pattern(6, 3, channels);
      for (int i = 0; i < 3 * 4; ++i) // a run in every plane's first row
        img.Px[i] = img.Px[i % 4];
      std::string file = WritePsd(img, channels, rle);
      decoded_image out;
      ASSERT_TRUE(Decode(DecodePsd, file, out)) << channels << rle;
      EXPECT_EQ(out.Color, ExpectedColors(img, 16)) << channels << rle;
      EXPECT_EQ(out.Flags, channels > 3 ? IMG_Alpha : IMG_KeyBlack);
      if (channels > 3) {
        EXPECT_EQ(out.Alpha, ExpectedAlpha(img));
      }
      // Planes past the fourth are never read, so only cutting into the
      // first four is noticed.
      if (channels <= 4) ExpectTruncationsRefused(DecodePsd, file, file.size());
    }
}

TEST(PsdDecoder, PackBitsHeader0x80RepeatsTheByte129Times) {
  rgba_image img = Pattern(129, 1, 2);
  for (int x = 0; x < 129; ++x)
    for (int c = 0; c < 4; ++c)
      img.Px[x * 4 + c] = uint8_t(0x40 + c);
  std::string file = WritePsd(img, 3, false);
  // Replace the raw planes by three PackBits runs of 129 bytes.
  file.resize(file.size() - 3 * 129);
  file[file.size() - 1] = 1; // compression: run-length
  for (int row = 0; row < 3; ++row)
    Put16BE(file, 2);
  for (int c = 0; c < 3; ++c) {
    file.push_back(char(0x80));
    file.push_back(char(0x40 + c));
  }
  decoded_image out;
  ASSERT_TRUE(Decode(DecodePsd, file, out));
  EXPECT_EQ(out.Color, ExpectedColors(img, 16));
}

TEST(PsdDecoder, RefusesOtherVariants) {
  std::string good = WritePsd(Pattern(2, 2), 3, false);
  struct {
    const char *what;
    int at;
    char value;
  } patches[] = {
      {"signature", 0, '9'},      {"version", 5, 2},       {"16 bits", 23, 16},
      {"greyscale", 25, 1},       {"two channels", 13, 2}, {"colour data length beyond 16 bits", 27, 1},
      {"zip compression", 42, 2},
  };
  for (auto p : patches) {
    std::string bad = good;
    bad[p.at] = p.value;
    decoded_image out;
    EXPECT_FALSE(Decode(DecodePsd, bad, out)) << p.what;
  }
  std::string lying = good;
  lying[30] = 0x7F; // image resources longer than the file
  decoded_image out;
  EXPECT_FALSE(Decode(DecodePsd, lying, out));
}

TEST(GifDecoder, DecodesWithClearCodesAndTwelveBitCodes) {
  for (int clearEvery : {0, 100, 1000}) {
    indexed_image img = IndexedPattern(120, 90, clearEvery + 3);
    std::string file = WriteGif(img, clearEvery);
    decoded_image out;
    ASSERT_TRUE(Decode(DecodeGif, file, out)) << clearEvery;
    EXPECT_EQ(out.Flags, IMG_KeyFirstPixel);
    EXPECT_EQ(out.Color, ExpectedColors(img, 16)) << clearEvery;
  }
}

TEST(GifDecoder, RefusesOtherLayoutsAndTruncation) {
  indexed_image img = IndexedPattern(9, 7);
  std::string file = WriteGif(img);
  std::string ext = file;
  ext[781] = '!'; // an extension block where the descriptor should be
  decoded_image out;
  EXPECT_FALSE(Decode(DecodeGif, ext, out));
  std::string sig = file;
  sig[0] = 'J';
  EXPECT_FALSE(Decode(DecodeGif, sig, out));
  // The trailer byte after the data is not needed.
  ExpectTruncationsRefused(DecodeGif, file, file.size() - 1);
}

TEST(GifDecoder, ACodeBeyondTheTableFirstThingIsSkipped) {
  indexed_image img = IndexedPattern(2, 1);
  img.Index = {5, 5};
  std::string file = WriteGif(img).substr(0, 792);
  // Clear (256), then 300 (no string yet), then 5, 5, end: 9-bit codes.
  uint32_t codes[] = {256, 300, 5, 5, 257};
  std::string data;
  uint64_t buf = 0;
  int n = 0;
  for (uint32_t c : codes) {
    buf |= uint64_t(c) << n;
    n += 9;
  }
  while (n > 0) {
    data.push_back(char(buf & 0xFF));
    buf >>= 8;
    n -= 8;
  }
  file.push_back(char(data.size()));
  file += data;
  file.push_back(0);
  decoded_image out;
  ASSERT_TRUE(Decode(DecodeGif, file, out));
  EXPECT_EQ(out.Color, ExpectedColors(img, 16));
}

} // namespace
