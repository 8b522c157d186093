// Pictures written by a real tool (Pillow) decode to the pixels the tool
// was given; the fixtures are made by make_tool_images.py at test time.
#include "graphics/images/image_decoders.h"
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

class tool_images : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = new testing_support::temp_dir;
    std::string cmd = "/usr/bin/python3 " + Script() + " " + Dir->Path();
    Made = std::system(cmd.c_str()) == 0;
  }
  static void TearDownTestSuite() { delete Dir; }

  void SetUp() override { ASSERT_TRUE(Made) << "Pillow could not write the fixtures"; }

  std::vector<uint16_t> Expected(const char *rgbFile) {
    std::string rgb = ReadFileBytes(Dir->File(rgbFile));
    std::vector<uint16_t> out;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
      out.push_back(PackColor(uint8_t(rgb[i]), uint8_t(rgb[i + 1]), uint8_t(rgb[i + 2]), 16));
    return out;
  }

  bool Load(decoder_fn fn, const char *name, decoded_image &out) {
    std::string file = ReadFileBytes(Dir->File(name));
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
      {"tool.bmp", DecodeBmp, "tool.rgb"},         {"tool_id.tga", DecodeTga, "tool.rgb"},
      {"tool_rle.tga", DecodeTga, "tool.rgb"},     {"tool_odd.pcx", DecodePcx, "tool.rgb"},
      {"tool_pal.pcx", DecodePcx, "tool_pal.rgb"}, {"tool_plain.gif", DecodeGif, "tool_pal.rgb"},
  };
  for (auto c : cases) {
    decoded_image out;
    ASSERT_TRUE(Load(c.fn, c.file, out)) << c.file;
    EXPECT_EQ(out.Width, 9) << c.file;
    EXPECT_EQ(out.Height, 5) << c.file;
    EXPECT_EQ(out.Color, Expected(c.rgb)) << c.file;
  }
}

TEST_F(tool_images, AGifWithAnExtensionBlockIsRefused) {
  decoded_image out;
  EXPECT_FALSE(Load(DecodeGif, "tool_ext.gif", out));
}

TEST_F(tool_images, OurGifWriterMatchesAStandardDecoder) {
  // The fixtures of the other tests are only as good as this writer.
  indexed_image img = IndexedPattern(150, 120, 77);
  for (int clearEvery : {0, 700}) {
    std::string path = Dir->File("ours.gif");
    ASSERT_TRUE(testing_support::WriteFileBytes(path, WriteGif(img, clearEvery)));
    std::string cmd = "/usr/bin/python3 " + Script() + " decode " + path;
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string hex;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p))
      hex.append(buf, n);
    pclose(p);
    std::string expected;
    char two[3];
    for (uint8_t i : img.Index) {
      std::snprintf(two, sizeof two, "%02x", i);
      expected += two;
    }
    EXPECT_EQ(hex.substr(0, expected.size()), expected) << clearEvery;
  }
}

} // namespace
