/*
 * Writes picture files into a temporary directory, loads them by name through LoadImageFile and
 * checks the resulting sprite: size, format flag, file name and single pixels as 16-bit words. The
 * fixture makes that directory the current one, so names can be relative, and closes the loader's
 * streams after a test. Still pictures, failed loads, an archive member and AVI frames go through
 * the same call.
 */
#include "graphics/images/image_file.h"

#include "engine/files/file_stream.h"
#include "graphics/display_format.h"
#include "graphics/sprites/sprite.h"
#include "tests/testing/image_writers.h"
#include "tests/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace image_fixtures;

namespace {

// Cwd is declared after Dir because it uses Dir's path. Members are destroyed in reverse order, so
// Cwd ends before the directory does, and TearDown closes the streams ahead of both.
struct image_file_fixture : ::testing::Test {
  testing_support::temp_dir Dir;
  testing_support::scoped_cwd Cwd{Dir.Path()};
  void Write(const std::string &name, const std::string &bytes) {
    ASSERT_TRUE(testing_support::WriteFileBytes(Dir.File(name), bytes));
  }
  void TearDown() override { CloseImageStreams(); }
};

// i counts pixels in row order from the top left. The colour word lies low byte first, and
// stepping by BytesPerPixel() lets this work for sprites that store more than the word for a
// pixel.
uint16_t Pixel(const sprite &s, int i) {
  return static_cast<uint16_t>(s.Data[i * s.BytesPerPixel()] | s.Data[i * s.BytesPerPixel() + 1] << 8);
}

TEST_F(image_file_fixture, StillPicturesAreRecognisedByContent) {
  rgba_image img = Pattern(3, 2);
  struct {
    const char *name;
    std::string bytes;
    uint8_t flags;
  } cases[] = {
      {"a.bmp", WriteBmp(img, 24), SPR_FormatKeyed},
      {"b.tga", WriteTga(img, 32, true, false), SPR_FormatAlpha},
      {"c.psd", WritePsd(img, 3, true), SPR_FormatKeyed},
      // A picture named like an animation still loads by its content.
      {"picture.flc", WriteBmp(img, 24), SPR_FormatKeyed},
      {"clip.avi", WriteTga(img, 24, false, true), SPR_FormatKeyed},
  };
  for (auto &c : cases) {
    Write(c.name, c.bytes);
    int frames = -1;
    std::unique_ptr<sprite> s(LoadImageFile(c.name, 0, nullptr, &frames));
    ASSERT_TRUE(s) << c.name;
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(s->Width, 3);
    EXPECT_EQ(s->Height, 2);
    EXPECT_EQ(s->Flags, c.flags) << c.name;
    EXPECT_STREQ(s->FileName, c.name);
    EXPECT_EQ(Pixel(*s, 0), ExpectedColors(img, 16)[0]) << c.name;
    EXPECT_EQ(Pixel(*s, 5), ExpectedColors(img, 16)[5]) << c.name;
  }
  indexed_image pal = IndexedPattern(4, 4);
  Write("d.gif", WriteGif(pal));
  Write("e.pcx", WritePcx(pal));
  for (const char *name : {"d.gif", "e.pcx"}) {
    std::unique_ptr<sprite> s(LoadImageFile(name, 0, nullptr, nullptr));
    ASSERT_TRUE(s) << name;
    EXPECT_EQ(Pixel(*s, 7), ExpectedColors(pal, 16)[7]) << name;
  }
}

TEST_F(image_file_fixture, TheDisplayFormatDecidesTheColourWords) {
  rgba_image img = Pattern(2, 2);
  Write("a.bmp", WriteBmp(img, 24));
  scoped_display_format five(display_format::Rgb555());
  std::unique_ptr<sprite> s(LoadImageFile("a.bmp", 0, nullptr, nullptr));
  ASSERT_TRUE(s);
  EXPECT_EQ(Pixel(*s, 3), ExpectedColors(img, 15)[3]);
}

TEST_F(image_file_fixture, MissingAndUnreadableFilesGiveNothing) {
  // 7 has to turn into 1: a failed load still sets the frame count.
  int frames = 7;
  EXPECT_EQ(LoadImageFile("nothing.bmp", 0, nullptr, &frames), nullptr);
  EXPECT_EQ(frames, 1);
  Write("junk.tga", "this is no picture at all, not even a short one");
  EXPECT_EQ(LoadImageFile("junk.tga", 0, nullptr, &frames), nullptr);
  Write("empty.bmp", "");
  EXPECT_EQ(LoadImageFile("empty.bmp", 0, nullptr, nullptr), nullptr);
  EXPECT_EQ(LoadImageFile(nullptr, 0, nullptr, nullptr), nullptr);
}

TEST_F(image_file_fixture, WindowsStyleNamesResolve) {
  // The name asked for has backslashes and other letter case than the file, so an exact lookup
  // would miss it on a case-sensitive file system.
  ASSERT_EQ(std::system(("mkdir -p " + Dir.File("Data/Pics")).c_str()), 0);
  Write("Data/Pics/Tree.BMP", WriteBmp(Pattern(1, 1), 24));
  std::unique_ptr<sprite> s(LoadImageFile("data\\pics\\tree.bmp", 0, nullptr, nullptr));
  EXPECT_TRUE(s);
}

TEST_F(image_file_fixture, PicturesInsideAnArchive) {
  std::string bmp = WriteBmp(Pattern(2, 3), 24);
  file_stream *f = FileCreate("gfx\\unit.bmp", "Pack.arh", FILE_ArchiveOnly);
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(FileWrite(f, bmp.data(), unsigned(bmp.size())));
  ASSERT_TRUE(FileClose(f));
  std::unique_ptr<sprite> s(LoadImageFile("gfx\\unit.bmp", 0, "Pack.arh", nullptr));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Height, 3);
}

TEST_F(image_file_fixture, AviFramesBecomeSprites) {
  // Four frames of 6 by 4 in blue, green, red order. Blue rises by 60 a frame, so pixel 0 tells
  // which frame was read: 120 for frame 2, 180 for frame 3.
  std::string raw;
  for (int f = 0; f < 4; ++f)
    for (int i = 0; i < 6 * 4; ++i)
      raw += {char(f * 60), char(i * 9), char(100)};
  Write("frames.raw", raw);
  std::string base =
      "ffmpeg -loglevel error -y -f rawvideo -pix_fmt bgr24 -s 6x4 -r 5 -i frames.raw -c:v rawvideo ";
  ASSERT_EQ(std::system((base + "-pix_fmt bgr24 Clip.avi").c_str()), 0);
  ASSERT_EQ(std::system((base + "-pix_fmt pal8 pal.avi").c_str()), 0);
  int frames = 0;
  std::unique_ptr<sprite> s(LoadImageFile("clip.AVI", 2, nullptr, &frames));
  ASSERT_TRUE(s);
  EXPECT_EQ(frames, 4);
  EXPECT_EQ(s->FrameIndex, 2);
  EXPECT_EQ(s->Flags, SPR_FormatKeyed);
  EXPECT_STREQ(s->FileName, "clip.AVI");
  EXPECT_EQ(Pixel(*s, 0), PackColor(100, 0, 120, 16)); // top-left: blue 120, green 0, red 100
  // Switching clips, and back again.
  EXPECT_EQ(LoadImageFile("pal.avi", 0, nullptr, &frames), nullptr); // 8-bit frames are refused
  // The refused clip must not keep the loader from going back to the first one. Frames are
  // numbered 0 to 3, so asking for 4 gives nothing.
  s = LoadImageFile("clip.AVI", 3, nullptr, &frames);
  ASSERT_TRUE(s);
  EXPECT_EQ(Pixel(*s, 0), PackColor(100, 0, 180, 16));
  EXPECT_EQ(LoadImageFile("clip.AVI", 4, nullptr, &frames), nullptr);
}

} // namespace
