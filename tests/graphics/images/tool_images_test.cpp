// Pictures written by real tools (Pillow, ImageMagick) decode to the pixels
// the tool was given, or to what a standard decoder reads from them; the
// fixtures are made by make_tool_images.py at test time.
#include "graphics/images/image_decoders.h"
#include "tests/graphics/images/decoder_checks.h"
#include "tests/testing/build_dirs.h"
#include "tests/testing/image_writers.h"
#include "tests/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace image_fixtures;
using testing_support::ReadFileBytes;

namespace {

std::string Script() {
  return testing_support::SourceDir() + "/tests/graphics/images/make_tool_images.py";
}

// The fixtures are written once and shared by the tests through the static Dir and Made. A failed
// script is only noted in Made; SetUp then fails the tests one by one before their bodies run.
class tool_images : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = new testing_support::temp_dir;
    std::string cmd = "/usr/bin/python3 " + Script() + " " + Dir->Path();
    Made = std::system(cmd.c_str()) == 0;
  }
  static void TearDownTestSuite() { delete Dir; }

  void SetUp() override { ASSERT_TRUE(Made) << "Pillow or ImageMagick could not write the fixtures"; }

  // Packs a file of 3 bytes per pixel into 16-bit words. An empty file gives no words, which
  // cannot match a decoded picture.
  std::vector<uint16_t> Expected(const char *rgbFile) {
    std::string rgb = ReadFileBytes(Dir->File(rgbFile));
    std::vector<uint16_t> out;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
      out.push_back(PackColor(uint8_t(rgb[i]), uint8_t(rgb[i + 1]), uint8_t(rgb[i + 2]), 16));
    return out;
  }

  bool Load(decoder_fn fn, const char *name, decoded_image &out) {
    std::string file = ReadFileBytes(Dir->File(name));
    // An empty file counts as a failed load and does not reach the decoder.
    return !file.empty() && fn(reinterpret_cast<const uint8_t *>(file.data()), file.size(), 16, out);
  }

  static inline testing_support::temp_dir *Dir = nullptr;
  static inline bool Made = false;
};

TEST_F(tool_images, TheirFilesDecodeToTheirPixels) {
  struct {
    const char *file;
    decoder_fn fn;
    const char *rgb;
  } cases[] = {
      {"tool.bmp", DecodeBmp, "tool.rgb"},
      {"tool_id.tga", DecodeTga, "tool.rgb"},
      {"tool_rle.tga", DecodeTga, "tool.rgb"},
      {"tool_odd.pcx", DecodePcx, "tool.rgb"},
      {"tool_pal.pcx", DecodePcx, "tool_pal.rgb"},
      {"tool_plain.gif", DecodeGif, "tool_pal.rgb"},
      // A graphic control extension whose transparent index leaves the
      // pixels their colour.
      {"tool_ext.gif", DecodeGif, "tool_pal.rgb"},
      {"magick.gif", DecodeGif, "magick.gif.rgb"},
      {"magick_interlaced.gif", DecodeGif, "magick_interlaced.gif.rgb"},
      {"magick_transparent.gif", DecodeGif, "magick_transparent.gif.rgb"},
      {"magick_four.gif", DecodeGif, "magick_four.gif.rgb"},
      {"magick.psd", DecodePsd, "tool.rgb"},
  };
  // The pictures are all 9 by 5, so an .rgb file has to bring 135 bytes for its 45 colour words to
  // match.
  for (auto c : cases) {
    decoded_image out;
    ASSERT_TRUE(Load(c.fn, c.file, out)) << c.file;
    EXPECT_EQ(out.Width, 9) << c.file;
    EXPECT_EQ(out.Height, 5) << c.file;
    EXPECT_EQ(out.Color, Expected(c.rgb)) << c.file;
  }
}

TEST_F(tool_images, TheirFilesCutShortAreRefused) {
  struct {
    const char *file;
    decoder_fn fn;
    std::size_t optionalTail; // bytes the picture does not need
  } cases[] = {
      {"tool_ext.gif", DecodeGif, 1},
      {"magick.gif", DecodeGif, 1},
      {"magick_interlaced.gif", DecodeGif, 1},
      {"magick_four.gif", DecodeGif, 1},
      {"magick.psd", DecodePsd, 0},
      {"tool_pal.pcx", DecodePcx, 0},
  };
  // For the GIFs the last byte, the trailer, may go; for the PSD and the PCX the loss of a single
  // byte must already be refused.
  for (auto c : cases) {
    SCOPED_TRACE(c.file);
    std::string file = ReadFileBytes(Dir->File(c.file));
    ASSERT_FALSE(file.empty());
    ExpectTruncationsRefused(c.fn, file, file.size() - c.optionalTail);
  }
}

TEST_F(tool_images, OurGifWriterMatchesAStandardDecoder) {
  // The fixtures of the other tests are only as good as this writer.
  struct {
    const char *What;
    int Bits; // colours the picture uses: 2^Bits
    gif_layout Layout;
  } cases[] = {
      {"the game's layout", 8, {}},
      {"clear codes", 8, {.ClearEvery = 700}},
      {"interlaced, 4 colours", 2, {.ClearEvery = 300, .TableBits = 2, .Interlaced = true}},
      {"a local table of 2 colours", 1, {.TableBits = 1, .LocalTable = true}},
      {"32 colours after a comment",
       5,
       {.TableBits = 5, .Gif89 = true, .Extensions = GifExtension(0xFE, "a note")}},
  };
  for (const auto &c : cases) {
    // The seed is the same for each case, so the pictures differ only by the modulo: with Bits 2
    // the indices are 0 to 3, which a table of 4 entries can hold.
    indexed_image img = IndexedPattern(150, 120, 77);
    for (uint8_t &i : img.Index)
      i = uint8_t(i % (1 << c.Bits));
    std::string path = Dir->File("ours.gif");
    ASSERT_TRUE(testing_support::WriteFileBytes(path, WriteGif(img, c.Layout)));
    std::string cmd = "/usr/bin/python3 " + Script() + " decode " + path;
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string hex;
    char buf[4096];
    // The output is 2 digits for each of 18000 pixels, more than buf holds, so it is gathered
    // until fread returns 0.
    while (std::size_t n = fread(buf, 1, sizeof buf, p))
      hex.append(buf, n);
    pclose(p);
    std::string expected;
    // Room for two hex digits and the closing zero: index 5 becomes 05.
    char two[3];
    for (uint8_t i : img.Index) {
      std::snprintf(two, sizeof two, "%02x", i);
      expected += two;
    }
    // Only the first 36000 characters count, so a line end after them does no harm. Shorter output
    // still fails, as substr then returns less than expected.
    EXPECT_EQ(hex.substr(0, expected.size()), expected) << c.What;
  }
}

} // namespace
