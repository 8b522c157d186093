/*
 * Makes three small clips with ffmpeg once for the suite, then opens them through
 * platform::video_clip and checks the bitmaps it returns. Channel and Flat serve both sides:
 * SetUpTestSuite writes their values into raw files for ffmpeg, and the tests compute them again
 * as the expected pixels, so no reference images are needed. The tests share just the temporary
 * directory and the Made flag.
 */
#include "platform/video_clip.h"
#include "tests/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// A row of 15 pixels takes 45 bytes and is padded to 48 in the bitmap, so a reader that ignores
// row padding fails.
constexpr int CLIP_Width = 15, CLIP_Height = 8, CLIP_Frames = 12;

uint8_t Channel(int f, int x, int y, int c) {
  switch (c) {
  case 0:
    return uint8_t((x * 13 + f * 7) % 256);
  case 1:
    return uint8_t((y * 29 + f) % 256);
  default:
    return uint8_t((x * y + f * 31) % 256);
  }
}

// Flat frames that differ strongly, for a lossy codec with predicted frames.
uint8_t Flat(int f, int c) {
  // Neighbouring frames differ by 20, 20 and 10 in the three channels, more than the tolerance of
  // 8 used below, so a wrong frame is noticed.
  return uint8_t(c == 0 ? f * 20 : c == 1 ? 250 - f * 20 : 40 + f * 10);
}

class video_clip_test : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = new testing_support::temp_dir;
    std::string raw, flat;
    for (int f = 0; f < CLIP_Frames; ++f)
      for (int y = 0; y < CLIP_Height; ++y)
        for (int x = 0; x < CLIP_Width; ++x)
          for (int c = 0; c < 3; ++c) {
            raw.push_back(char(Channel(f, x, y, c)));
            flat.push_back(char(Flat(f, c)));
          }
    testing_support::WriteFileBytes(Dir->File("frames.raw"), raw);
    testing_support::WriteFileBytes(Dir->File("flat.raw"), flat);
    auto make = [](const std::string &in, const std::string &args, const std::string &out) {
      std::string cmd = "ffmpeg -loglevel error -y -f rawvideo -pix_fmt bgr24 -s " +
                        std::to_string(CLIP_Width) + "x" + std::to_string(CLIP_Height) + " -r 10 -i " +
                        Dir->File(in) + " " + args + " " + Dir->File(out);
      return std::system(cmd.c_str()) == 0;
    };
    // The && stops at the first failed command; SetUp then fails each test before its body runs.
    Made = make("frames.raw", "-c:v rawvideo -pix_fmt bgr24", "rgb.avi") &&
           make("frames.raw", "-c:v rawvideo -pix_fmt pal8", "pal.avi") &&
           make("flat.raw", "-c:v mpeg4 -g 5 -q:v 2 -bf 0", "predicted.avi");
  }
  static void TearDownTestSuite() { delete Dir; }
  void SetUp() override { ASSERT_TRUE(Made) << "ffmpeg could not make the clips"; }

  static inline testing_support::temp_dir *Dir = nullptr;
  static inline bool Made = false;
};

uint32_t U32(const std::vector<uint8_t> &d, int at) {
  // The top byte is widened before the shift, as shifting it as an int could reach the sign bit.
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24;
}

TEST_F(video_clip_test, GivesAnyFrameAsABottomUpBitmap) {
  auto clip = platform::video_clip::Open(Dir->File("rgb.avi").c_str());
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->Length(), CLIP_Frames);
  const std::size_t row = (CLIP_Width * 3 + 3) & ~3;
  // Mixes steps forward, jumps both ways and repeated frames, so a result that depends on the
  // previous call shows.
  for (int f : {0, 1, 2, 7, 3, 11, 0, 10, 11}) {
    std::vector<uint8_t> dib;
    ASSERT_TRUE(clip->Frame(f, dib)) << f;
    ASSERT_EQ(dib.size(), 40 + row * CLIP_Height);
    EXPECT_EQ(U32(dib, 0), 40u);
    EXPECT_EQ(U32(dib, 4), uint32_t(CLIP_Width));
    EXPECT_EQ(U32(dib, 8), uint32_t(CLIP_Height)); // positive: bottom row first
    EXPECT_EQ(dib[14], 24);
    bool same = true;
    // y counts from the top but the bitmap starts at the bottom: y = 0 is read from stored row 7,
    // at 40 + 7 * 48 = 376.
    for (int y = 0; y < CLIP_Height; ++y)
      for (int x = 0; x < CLIP_Width; ++x)
        for (int c = 0; c < 3; ++c)
          same = same && dib[40 + (CLIP_Height - 1 - y) * row + x * 3 + c] == Channel(f, x, y, c);
    EXPECT_TRUE(same) << "frame " << f;
  }
  std::vector<uint8_t> dib;
  EXPECT_FALSE(clip->Frame(CLIP_Frames, dib));
  EXPECT_FALSE(clip->Frame(-1, dib));
  EXPECT_TRUE(clip->Frame(4, dib)); // still usable afterwards
}

TEST_F(video_clip_test, SeeksInAClipWithPredictedFrames) {
  auto clip = platform::video_clip::Open(Dir->File("predicted.avi").c_str());
  ASSERT_TRUE(clip);
  ASSERT_EQ(clip->Length(), CLIP_Frames);
  // With -g 5 key frames are at most 5 frames apart, so a jump can land on a frame that needs
  // earlier ones decoded first.
  for (int f : {8, 2, 3, 11, 6, 0, 7}) {
    std::vector<uint8_t> dib;
    ASSERT_TRUE(clip->Frame(f, dib)) << f;
    const uint8_t *px =
        dib.data() + 40 + ((CLIP_Width * 3 + 3) & ~3) * (CLIP_Height / 2) + (CLIP_Width / 2) * 3;
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(px[c], Flat(f, c), 8) << "frame " << f << " channel " << c;
  }
}

TEST_F(video_clip_test, PaletteClipsGiveEightBitBitmaps) {
  auto clip = platform::video_clip::Open(Dir->File("pal.avi").c_str());
  ASSERT_TRUE(clip);
  std::vector<uint8_t> dib;
  ASSERT_TRUE(clip->Frame(0, dib));
  EXPECT_EQ(dib[14], 8);
}

TEST_F(video_clip_test, RefusesWhatIsNoClip) {
  EXPECT_FALSE(platform::video_clip::Open(Dir->File("missing.avi").c_str()));
  EXPECT_FALSE(platform::video_clip::Open(Dir->File("frames.raw").c_str()));
  testing_support::WriteFileBytes(Dir->File("junk.avi"), "RIFF\x10\0\0\0AVI junk");
  EXPECT_FALSE(platform::video_clip::Open(Dir->File("junk.avi").c_str()));
  EXPECT_FALSE(platform::video_clip::Open(nullptr));
}

} // namespace
