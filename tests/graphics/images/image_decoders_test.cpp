/*
 * Writes small pictures to BMP, TGA, PCX, PSD and GIF bytes in memory, decodes them and compares
 * size, flags, colour words and alpha with values worked out from the same picture. Damaged input
 * is a good file patched, cut or extended at fixed byte offsets, so those numbers hold only while
 * the writers keep their layout. PsdRows and GifWithCodes keep the head of a written file and
 * append a hand-made data stream. OnScreen works out how a GIF should look on its logical screen.
 */
#include "graphics/images/image_decoders.h"
#include "tests/graphics/images/decoder_checks.h"
#include "tests/testing/image_writers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>

using namespace image_fixtures;

namespace {

std::vector<uint8_t> ExpectedAlpha(const rgba_image &img) {
  std::vector<uint8_t> a;
  for (int y = 0; y < img.H; ++y)
    for (int x = 0; x < img.W; ++x)
      a.push_back(img.At(x, y)[3]);
  return a;
}

TEST(BmpDecoder, TwentyFourBitRowsArePaddedToFourBytes) {
  // Rows take 3 bytes a pixel, so widths 1 to 6 give 3, 6, 9, 12, 15 and 18 bytes and need 1, 2,
  // 3, 0, 1 and 2 bytes of padding: each possible remainder is met, in both row orders.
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

  // With no alpha byte set the picture would be wholly transparent, so the decoder must take the
  // file as plain colour. The same out is decoded into again, and its flags have to change from
  // IMG_Alpha to IMG_KeyBlack.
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
  // After the 14-byte file header, the info header holds its own size at 0, the width at 4, the
  // bits per pixel at 14 and the compression at 16. The values are little-endian and small, so
  // patching the lowest byte replaces them whole: width 3 becomes 0.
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
  // Byte 2 of the height counts units of 65536. At 12 bytes a row (9 padded) the header asks for
  // about 100 million bytes of pixels, against 36 in the file.
  huge[14 + 8 + 2] = 0x7F; // height 0x7F0003
  decoded_image out;
  EXPECT_FALSE(Decode(DecodeBmp, huge, out));
  ExpectTruncationsRefused(DecodeBmp, good, good.size());
}

TEST(BmpDecoder, PixelsStartAtTheirOffset) {
  rgba_image img = Pattern(3, 2, 5);
  const std::string good = WriteBmp(img, 24);
  auto withOffset = [](std::string file, uint32_t offset) {
    std::string field;
    Put32LE(field, offset);
    return file.replace(10, 4, field);
  };
  // Four bytes between the info header and the pixels.
  std::string gap = withOffset(good, 14 + 40 + 4);
  // The offset field says 58 while the info header ends at 54, so these four bytes must be
  // skipped; reading them as pixels would shift the colours.
  gap.insert(14 + 40, "\x01\x02\x03\x04", 4);
  // Two rows of 12 bytes make 24 bytes of pixels, so an offset 4 before the end leaves too few.
  // 0xFFFFFFF0 plus 24 is 8 when added in 32 bits, and a bounds check on such a sum would let it
  // pass.
  struct {
    const char *What;
    std::string File;
    bool Decodes;
  } cases[] = {
      {"right after the info header", good, true},
      {"after a gap", gap, true},
      {"an offset of 0, as some tools leave it", withOffset(good, 0), true},
      {"an offset past the end of the file", withOffset(good, uint32_t(good.size()) + 10), false},
      {"an offset at the end of the file", withOffset(good, uint32_t(good.size())), false},
      {"an offset far past the end", withOffset(good, 0xFFFFFFF0u), false},
      {"an offset too near the end for the pixels", withOffset(good, uint32_t(good.size()) - 4), false},
  };
  for (const auto &c : cases) {
    decoded_image out;
    ASSERT_EQ(Decode(DecodeBmp, c.File, out), c.Decodes) << c.What;
    if (c.Decodes) {
      EXPECT_EQ(out.Color, ExpectedColors(img, 16)) << c.What;
    }
  }
}

TEST(DibDecoder, PixelsFollowTheInfoHeader) {
  rgba_image img = Pattern(2, 2);
  // Dropping the 14-byte file header also drops the offset field, so the pixels have to be found
  // from the info header.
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
          // Pixels 5 to 9 are then made equal to pixel 0. With rows of 7 pixels that run covers
          // the last two of row 0 and the first three of row 1.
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
  // The 18 header bytes stay and the written packets go. 0xFF then has the run bit set and a count
  // of 127 + 1, and the colour follows as blue, green, red, hence the swapped order in the check.
  std::string file = WriteTga(img, 24, true, true).substr(0, 18);
  file.push_back(char(0x80 | 127)); // 128 copies of one pixel for a 4-pixel image
  file += "\x10\x20\x30";
  decoded_image out;
  ASSERT_TRUE(Decode(DecodeTga, file, out));
  EXPECT_EQ(out.Color[3], PackColor(0x30, 0x20, 0x10, 16));
}

TEST(TgaDecoder, RefusesColourMapsAndOtherTypes) {
  std::string good = WriteTga(Pattern(2, 2), 24, false, false);
  // Byte 1 is the colour map type, byte 2 the image type (1 colour-mapped, 3 greyscale) and byte
  // 16 the bits per pixel, so one changed byte turns the 24-bit file into a variant the decoder
  // refuses.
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
  // Each plane's line takes 6 bytes for 5 pixels. A decoder that steps by the width would read the
  // spare byte of red as the first green one.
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
  // Width is xmax - xmin + 1, which comes to 0 here.
  std::string inverted = good;
  inverted[8] = 0; // xmax 0 below xmin 1
  inverted[4] = 1;
  decoded_image out;
  EXPECT_FALSE(Decode(DecodePcx, inverted, out));
  // A one-plane file too small to hold its palette.
  EXPECT_FALSE(Decode(DecodePcx, good.substr(0, 300), out));
}

TEST(PcxDecoder, ThePaletteFollowsItsMarker) {
  indexed_image img = IndexedPattern(5, 3, 4);
  const std::string good = WritePcx(img);
  const std::size_t marker = good.size() - 769;
  std::string noMarker = good;
  noMarker[marker] = 0;
  // The last data byte gone: the line would take the marker for its end.
  std::string shortData = good.substr(0, marker - 1) + good.substr(marker);
  // With one data byte missing the marker still stands 769 bytes from the end, so only decoding
  // the rows can show the gap: the last line runs out before the marker.
  struct {
    const char *What;
    std::string File;
    bool Decodes;
  } cases[] = {
      {"marker and palette at the end", good, true},
      {"cut inside the palette", good.substr(0, good.size() - 100), false},
      {"cut after the marker", good.substr(0, marker + 1), false},
      {"no marker before the palette", noMarker, false},
      {"picture data running into the marker", shortData, false},
  };
  for (const auto &c : cases) {
    decoded_image out;
    ASSERT_EQ(Decode(DecodePcx, c.File, out), c.Decodes) << c.What;
    if (c.Decodes) {
      EXPECT_EQ(out.Color, ExpectedColors(img, 16)) << c.What;
    }
  }
  ExpectTruncationsRefused(DecodePcx, good, good.size());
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

// A PSD of three channels and one row of four pixels whose run-length rows
// (red, green, blue) are given; counts, when given, stand in the table of
// byte counts instead of the rows' sizes.
std::string PsdRows(const std::vector<std::string> &rows, const std::vector<uint32_t> &counts = {}) {
  // The raw file ends with a two-byte compression code and 12 plane bytes. Cutting the planes
  // leaves the low byte of that code last, which is why back() can switch it from 0 to 1. The
  // header still says 4 by 1, so a row must decode to 4 pixels.
  std::string file = WritePsd(Pattern(4, 1), 3, false);
  file.resize(file.size() - 3 * 4); // the raw planes
  file.back() = 1;                  // compression: run-length
  // The table of counts comes whole before the row data. A counts list needs an entry for each
  // row, as the same i indexes both.
  for (std::size_t i = 0; i < rows.size(); ++i)
    Put16BE(file, counts.empty() ? uint32_t(rows[i].size()) : counts[i]);
  for (const std::string &r : rows)
    file += r;
  return file;
}

TEST(PsdDecoder, PackBitsRows) {
  // The picture: red 1 2 3 4, green 5 5 5 5, blue 9 8 8 8.
  std::vector<uint16_t> picture;
  for (uint8_t r : {1, 2, 3, 4})
    picture.push_back(PackColor(uint8_t(r << 4), 0x50, r == 1 ? 0x90 : 0x80, 16));
  // A packet starts with a signed byte n. From 0 up, n + 1 literal bytes follow; from -1 to -127
  // the next byte is repeated 1 - n times; -128 (0x80) does nothing. So 0x03 brings 4 literals and
  // 0xFD repeats 4 times. Lengths are given because blue starts with a zero byte, which would end
  // a plain C string.
  const std::string red("\x03\x10\x20\x30\x40", 5), green("\xFD\x50", 2), blue("\x00\x90\xFE\x80", 4);
  const std::string nop("\x80", 1);
  // 0xFB asks for 6 copies and is cut to the 4 pixels of the row, while 0xFE gives 3 and leaves it
  // short. 0x04 wants 5 literals where the row has 4. The counts {5, 2, 14} claim 10 bytes more
  // than the file has; {5, 0, 6} add up to the true 11, so a check of the total alone would accept
  // them.
  struct {
    const char *What;
    std::string File;
    bool Decodes;
  } cases[] = {
      {"literal and repeat packets", PsdRows({red, green, blue}), true},
      // ImageMagick ends every row with one.
      {"a 0x80 after every row", PsdRows({red + nop, green + nop, blue + nop}), true},
      {"0x80 before and between packets",
       PsdRows({nop + red, nop + nop + green, std::string("\x00\x90", 2) + nop + "\xFE\x80"}), true},
      {"a repeat past the row's end is cut", PsdRows({red, "\xFB\x50", blue}), true},
      {"a row that gives too few pixels", PsdRows({red, "\xFE\x50", blue}), false},
      {"a row that is only 0x80", PsdRows({red, nop + nop, blue}), false},
      {"a literal packet past its row's bytes", PsdRows({"\x04\x10\x20\x30\x40", green, blue}), false},
      {"a repeat without its byte", PsdRows({red, green, std::string("\x00\x90\xFE", 3)}), false},
      {"byte counts beyond the file", PsdRows({red, green, blue}, {5, 2, 14}), false},
      {"byte counts too small for a row", PsdRows({red, green, blue}, {5, 0, 6}), false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.What);
    decoded_image out;
    ASSERT_EQ(Decode(DecodePsd, c.File, out), c.Decodes);
    if (!c.Decodes) continue;
    EXPECT_EQ(out.Color, picture);
    // This holds even for the file that ends in 0x80: the picture would be complete without that
    // byte, but the blue row's count still includes it and reaches past the end.
    ExpectTruncationsRefused(DecodePsd, c.File, c.File.size());
  }
}

TEST(PsdDecoder, RefusesOtherVariants) {
  std::string good = WritePsd(Pattern(2, 2), 3, false);
  // PSD numbers are big-endian, so the patches for version, channels, depth and mode hit the low
  // byte of their fields. Byte 27 is the second of the four in the colour data length; a 1 there
  // means 65536 or more.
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

// The file of the game's layout up to its code stream, then the given
// 9-bit codes as one sub-block.
std::string GifWithCodes(const indexed_image &img, std::initializer_list<uint32_t> codes) {
  // 792 is 6 bytes of signature, 7 of screen descriptor, 768 of global table, 10 of image
  // descriptor and 1 of minimum code size; the first sub-block's length comes next.
  std::string file = WriteGif(img).substr(0, 792);
  std::string data;
  // Codes are packed from the lowest bit up. Three codes make 27 bits, and n runs 27, 19, 11, 3,
  // -5, giving 4 bytes. The 64-bit buffer takes at most 7 codes, and a fixed 9 bits suits only
  // streams too short to fill 512 table entries.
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
  // An empty list writes a length of 0, which already ends the data. No trailer follows, so the
  // decoder must finish without one.
  file.push_back(char(data.size()));
  file += data;
  file.push_back(0);
  return file;
}

// A picture that uses only the first 2^bits colours.
indexed_image FewColours(int w, int h, int bits, uint32_t seed) {
  indexed_image img = IndexedPattern(w, h, seed);
  for (uint8_t &i : img.Index)
    i = uint8_t(i % (1 << bits));
  return img;
}

// The picture on its screen: the screen grows where the image reaches past
// it, and shows the global table's background colour (black without a global
// table) where the image does not cover it.
struct placed {
  int W, H;
  std::vector<uint16_t> Color;
};
placed OnScreen(const indexed_image &img, const gif_layout &l) {
  placed p;
  // A screen size of 0 stands for the image's own size. A 6-wide image at Left 2 on a 4-wide
  // screen gives max(4, 8) = 8.
  p.W = std::max(l.ScreenW ? l.ScreenW : img.W, l.Left + img.W);
  p.H = std::max(l.ScreenH ? l.ScreenH : img.H, l.Top + img.H);
  // Without a local table the image's palette is the global one. With a local table the background
  // comes from GlobalTable if one is given, and stays 0 otherwise, since the screen's background
  // does not belong to the local table.
  uint16_t background = 0;
  if (!l.LocalTable)
    background = PackColor(img.Palette[l.Background * 3], img.Palette[l.Background * 3 + 1],
                           img.Palette[l.Background * 3 + 2], 16);
  else if (!l.GlobalTable.empty())
    background =
        PackColor(uint8_t(l.GlobalTable[l.Background * 3]), uint8_t(l.GlobalTable[l.Background * 3 + 1]),
                  uint8_t(l.GlobalTable[l.Background * 3 + 2]), 16);
  p.Color.assign(std::size_t(p.W) * p.H, background);
  std::vector<uint16_t> image = ExpectedColors(img, 16);
  for (int y = 0; y < img.H; ++y)
    for (int x = 0; x < img.W; ++x)
      p.Color[std::size_t(l.Top + y) * p.W + l.Left + x] = image[std::size_t(y) * img.W + x];
  return p;
}

TEST(GifDecoder, ReadsTheLayoutsThatToolsWrite) {
  // Extensions of every kind before the image: a graphic control extension
  // naming a transparent index (which leaves its pixels their colour), a
  // comment longer than one sub-block, a looping application extension and
  // a plain text extension.
  std::string extensions =
      GifExtension(0xF9, std::string("\x01\x0A\x00\x03", 4)) + GifExtension(0xFE, std::string(300, 'c')) +
      std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19) + std::string("\x21\x01\x0C", 3) +
      std::string(12, '\x01') + std::string("\x04text\x00", 6);
  std::string otherGlobal(768, '\0');
  for (int i = 0; i < 768; ++i)
    otherGlobal[i] = char(255 - i % 256);
  // Interlaced rows come in four passes: from 0 in steps of 8, from 4 in steps of 8, from 2 in
  // steps of 4, from 1 in steps of 2. For 11 rows that is 0 8, 4, 2 6 10, 1 3 5 7 9. With two rows
  // the middle passes are empty and must not use up data.
  struct gif_case {
    const char *What;
    indexed_image Img;
    gif_layout Layout;
  } cases[] = {
      {"interlaced, every pass", FewColours(6, 11, 8, 1), {.Interlaced = true}},
      {"interlaced, two rows", FewColours(5, 2, 8, 2), {.Interlaced = true}},
      {"GIF89a with extensions", FewColours(7, 4, 8, 3), {.Gif89 = true, .Extensions = extensions}},
      {"two colours, code size 2", FewColours(120, 90, 1, 4), {.ClearEvery = 500, .TableBits = 1}},
      {"16 colours", FewColours(33, 9, 4, 5), {.ClearEvery = 40, .TableBits = 4}},
      {"128 colours", FewColours(60, 40, 7, 6), {.TableBits = 7}},
      {"a local table only", FewColours(8, 5, 5, 7), {.TableBits = 5, .LocalTable = true}},
      {"a local table over the global one",
       FewColours(8, 5, 8, 8),
       {.LocalTable = true, .GlobalTable = otherGlobal}},
      {"an image inside its screen",
       FewColours(5, 4, 8, 9),
       {.ScreenW = 12, .ScreenH = 9, .Left = 3, .Top = 2, .Background = 5}},
      {"an image past its screen",
       FewColours(6, 5, 8, 10),
       {.ScreenW = 4, .ScreenH = 3, .Left = 2, .Top = 1}},
      {"a local table off the screen's corner",
       FewColours(3, 3, 3, 11),
       {.TableBits = 3,
        .LocalTable = true,
        .Interlaced = true,
        .ScreenW = 5,
        .ScreenH = 5,
        .Left = 1,
        .Top = 2}},
      {"a local table with a background of the global one",
       FewColours(3, 3, 8, 12),
       {.LocalTable = true,
        .ScreenW = 5,
        .ScreenH = 4,
        .Left = 2,
        .Background = 7,
        .GlobalTable = otherGlobal}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.What);
    std::string file = WriteGif(c.Img, c.Layout);
    decoded_image out;
    ASSERT_TRUE(Decode(DecodeGif, file, out));
    placed expected = OnScreen(c.Img, c.Layout);
    EXPECT_EQ(out.Width, expected.W);
    EXPECT_EQ(out.Height, expected.H);
    EXPECT_EQ(out.Flags, IMG_KeyFirstPixel);
    EXPECT_EQ(out.Color, expected.Color);
    // Only the trailer may be missing.
    ExpectTruncationsRefused(DecodeGif, file, file.size() - 1);
  }
}

TEST(GifDecoder, RefusesFilesWithoutAPicture) {
  indexed_image img = IndexedPattern(9, 7);
  const std::string good = WriteGif(img);
  auto patched = [&](std::size_t at, char value) {
    std::string s = good;
    s[at] = value;
    return s;
  };
  // With no global table the image descriptor starts at 6 + 7 = 13, and its flags are its last
  // byte, at 9. Clearing them leaves neither table to take colours from.
  std::string noTable = WriteGif(FewColours(4, 4, 2, 1), {.TableBits = 2, .LocalTable = true});
  noTable[13 + 9] = 0; // the descriptor's table flag; the table's bytes are read as code data
  // With a full global table the image descriptor stands at 781, its width at 781 + 5 and the
  // minimum code size at 791. The code streams here end without giving one pixel; a stream that
  // stops after two of three is accepted, as CodesAfterTheEndCodeAreNotPixels shows.
  struct {
    const char *What;
    std::string File;
  } cases[] = {
      {"another signature", patched(0, 'J')},
      {"a clear code, a code beyond the table, the end code", GifWithCodes(img, {256, 300, 257})},
      {"the end code first", GifWithCodes(img, {257, 5, 5})},
      {"only clear codes", GifWithCodes(img, {256, 256, 256})},
      {"no code at all", GifWithCodes(img, {})},
      {"the trailer before any image", good.substr(0, 781) + ";"},
      {"an unknown block before the image", patched(781, 0x00)},
      {"minimum code size 1", patched(791, 1)},
      {"minimum code size 9", patched(791, 9)},
      {"an image of no width", patched(781 + 5, 0)},
      {"no colour table", noTable},
  };
  for (const auto &c : cases) {
    decoded_image out;
    EXPECT_FALSE(Decode(DecodeGif, c.File, out)) << c.What;
  }
  // The trailer byte after the data is not needed.
  ExpectTruncationsRefused(DecodeGif, good, good.size() - 1);
}

TEST(GifDecoder, ACodeBeyondTheTableFirstThingIsSkipped) {
  indexed_image img = IndexedPattern(2, 1);
  // Both pixels have to come from the two 5s, so 300 may neither give a pixel nor stop the
  // decoding.
  img.Index = {5, 5};
  // Clear (256), then 300 (no string yet), then 5, 5, end: 9-bit codes.
  std::string file = GifWithCodes(img, {256, 300, 5, 5, 257});
  decoded_image out;
  ASSERT_TRUE(Decode(DecodeGif, file, out));
  EXPECT_EQ(out.Color, ExpectedColors(img, 16));
}

TEST(GifDecoder, CodesAfterTheEndCodeAreNotPixels) {
  indexed_image img = IndexedPattern(3, 1);
  // Index 0 is expected where the codes after 257 say 9, so a decoder that read on would put a 9
  // in the third pixel.
  img.Index = {5, 6, 0};
  std::string file = GifWithCodes(img, {256, 5, 6, 257, 9, 9});
  decoded_image out;
  ASSERT_TRUE(Decode(DecodeGif, file, out));
  // The pixel the stream did not reach takes index 0.
  EXPECT_EQ(out.Color, ExpectedColors(img, 16));
}

} // namespace
