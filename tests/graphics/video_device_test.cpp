/*
 * Checks a video_device on a headless display: its pixel layout, frame rate, recovery of surfaces
 * and screenshots. The helper queues a scene, presents it and compares the result with a picture
 * composed from scratch, which exposes areas the renderer wrongly left alone. Tests cause trouble
 * on the display with calls such as LoseSurfaces, ChangeMode or FailNext, and the next call on the
 * device has to cope with it. Windowed devices draw on Back, full-screen ones on Primary.
 */
#include "engine/little_endian.h"
#include "engine/result.h"
#include "graphics/video_device.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "draw_fixtures.h"
#include "graphics/display_format.h"
#include "graphics/renderer.h"
#include "graphics/screenshot.h"
#include "platform/clock.h"
#include "platform/headless_display.h"
#include "tests/testing/temp_dir.h"

using namespace draw_fixtures;
using namespace platform;

namespace {

struct device {
  // Video owns the display; the plain pointer is for the tests and stays good as long as Video
  // lives. Members are initialised in the order of declaration, so Display is ready when Video
  // takes it.
  explicit device(bool windowed = true, bool use555 = false, int w = 64, int h = 48)
      : Format(DisplayFormat()), Display(new headless_display(use555)),
        Video(std::unique_ptr<platform::display>(Display), windowed, w, h) {}

  void Frame(const std::vector<queued> &items) {
    Queued.clear();
    for (const queued &q : items) {
      Video.Renderer->DrawSprite(q.Image, q.X, q.Y, q.ID, &q.Effects, false);
      Queued.push_back(q);
    }
    Presented = Video.Present();
  }
  bool Whole() const { return Display->Presented() == ComposeFromScratch(Queued, Video.Width, Video.Height); }

  // Fills the render target with one colour word.
  void Paint(uint16_t v) {
    surface_desc d;
    ASSERT_EQ(Video.LockSurface(Video.RenderTarget(), &d), 0);
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x)
        std::memcpy(static_cast<uint8_t *>(d.Pixels) + y * d.Pitch + x * 2, &v, 2);
    Video.UnlockSurface(Video.RenderTarget());
  }

  scoped_display_format Format;
  headless_display *Display;
  video_device Video;
  std::vector<queued> Queued;
  bool Presented = false;
};

uint32_t Read32(const std::string &b, std::size_t at) {
  return GetU32(b.data() + at);
}

// ImageMagick's description of a file: format, width, height and depth.
std::string Identify(const std::string &path) {
  // With -regard-warnings a file ImageMagick merely warns about counts as a failure. Error output
  // is dropped, so a missing program shows up as an empty description and fails the comparison.
  std::string cmd = "identify -regard-warnings -format '%m %w %h %z' '" + path + "' 2>/dev/null";
  std::FILE *p = popen(cmd.c_str(), "r");
  if (!p) return "";
  char buf[256] = {};
  std::size_t n = std::fread(buf, 1, sizeof buf - 1, p);
  pclose(p);
  return std::string(buf, n);
}

} // namespace

// The mask 0x07E0 has six green bits, making 5 + 6 + 5 = 16; 0x03E0 has five, making 15.
TEST(VideoDevice, BitsFollowTheGreenMask) {
  for (bool use555 : {false, true}) {
    device d(true, use555);
    EXPECT_EQ(d.Video.Bits, use555 ? 15 : 16);
    EXPECT_EQ(d.Video.GMask, use555 ? 0x03E0u : 0x07E0u);
    EXPECT_EQ(DisplayFormat().Bits, d.Video.Bits) << "sprites use the display's layout";
    EXPECT_NE(d.Video.Back.get(), nullptr);
    EXPECT_EQ(d.Video.RenderTarget(), d.Video.Back.get());
  }
  device full(false);
  EXPECT_EQ(full.Video.Back, nullptr);
  EXPECT_EQ(full.Video.RenderTarget(), full.Video.Primary.get());
  EXPECT_TRUE(full.Display->FullScreen());
}

TEST(VideoDevice, FramesPerSecondOfTheLastWindow) {
  // The clock has to be in place before the device is made, so that its first window starts at
  // 5000 ms. The 44 frames take 44 * 22 = 968 ms, less than a second.
  platform::fake_clock clock(5'000'000);
  device d;
  for (int i = 0; i < 44; ++i) {
    clock.AdvanceMs(22);
    d.Video.Present();
  }
  EXPECT_EQ(d.Video.Fps, 0) << "no window of more than a second yet";
  // At 6020 ms the window is 1020 ms old. This Present closes it, sets the count back to 0 and
  // starts the next one at 6020.
  clock.SetMicroseconds(5'000'000 + 1'020'000);
  d.Video.Present();
  EXPECT_EQ(d.Video.Fps, 44);
  EXPECT_EQ(d.Video.FpsFrames, 0);
  EXPECT_EQ(d.Video.FpsStart, 6020u);
}

// The same scene is drawn each time on purpose: nothing in it has changed, so the renderer
// composes it whole just because the surfaces were lost or replaced.
TEST(VideoDevice, RestoredSurfacesAreComposedWhole) {
  auto a = MakeSprite(30, 20, SPR_FormatKeyed,
                      [](int x, int y) { return uint16_t((x ^ y) & 1 ? 0 : 0x8410 + x); });
  std::vector<queued> items{{a.get(), 5, 5, 1, {}}, {a.get(), 40, 30, 1, {}}};
  for (bool windowed : {true, false}) {
    SCOPED_TRACE(windowed ? "windowed" : "full screen");
    device d(windowed);
    d.Frame(items);
    ASSERT_TRUE(d.Whole());

    // The device was reset: the surfaces' contents are gone.
    d.Display->LoseSurfaces();
    d.Frame(items);
    EXPECT_TRUE(d.Presented);
    EXPECT_TRUE(d.Whole());

    // A busy device is waited for.
    d.Display->StillDrawing(5);
    d.Frame(items);
    EXPECT_TRUE(d.Presented);
    EXPECT_TRUE(d.Whole());

    // The mode changed under the program: new surfaces, and the renderer
    // composes on the new target.
    const std::size_t live = d.Display->LiveSurfaces();
    d.Display->ChangeMode();
    d.Frame(items);
    EXPECT_TRUE(d.Presented);
    EXPECT_TRUE(d.Whole());
    EXPECT_EQ(d.Video.Renderer->Target, d.Video.RenderTarget());
    EXPECT_EQ(d.Display->LiveSurfaces(), live) << "the old surfaces were released";
  }
}

// Locking runs into the changed mode and recovers by creating new surfaces, after which old no
// longer points to a usable one. The call answers DISPLAY_WrongMode without locking, and the
// caller has to take the new pointer from Primary before trying again.
TEST(VideoDevice, ASurfaceReplacedByTheRecoveryIsNotTouchedAgain) {
  device d(false);
  display_surface *old = d.Video.Primary.get();
  d.Display->ChangeMode();
  surface_desc desc;
  EXPECT_EQ(d.Video.LockSurface(old, &desc), DISPLAY_WrongMode);
  EXPECT_NE(d.Video.Primary.get(), nullptr);
  ASSERT_EQ(d.Video.LockSurface(d.Video.Primary.get(), &desc), 0);
  d.Video.UnlockSurface(d.Video.Primary.get());
  EXPECT_TRUE(d.Video.Renderer->AnyDirty()) << "the new surfaces show nothing yet";

  // A mode that cannot be set again leaves the device without surfaces.
  d.Display->ChangeMode();
  // The next attempt to create a primary surface is made to fail. RestorePrimary still reports the
  // wrong mode, not DISPLAY_Failed, and Present has to answer false while Primary is null.
  d.Display->FailNext(HEADLESS_CreatePrimary, DISPLAY_Failed);
  EXPECT_EQ(d.Video.RestorePrimary(), DISPLAY_WrongMode);
  EXPECT_EQ(d.Video.Primary.get(), nullptr);
  EXPECT_FALSE(d.Video.Present());
}

TEST(VideoDevice, InvalidateClearsBothSurfacesAndRedrawsEverything) {
  device d;
  auto a = SolidSprite(10, 10, 0x1234);
  std::vector<queued> items{{a.get(), 0, 0, 1, {}}};
  d.Frame(items);
  // This changes the target without the renderer knowing. Queuing the same scene again would look
  // like no change, so it takes Invalidate to get the picture back.
  d.Paint(0x5555);
  int fills = d.Display->Calls(HEADLESS_Fill);
  d.Video.Invalidate();
  EXPECT_EQ(d.Display->Calls(HEADLESS_Fill), fills + 2);
  EXPECT_TRUE(d.Video.Renderer->TileDirty(3, 2));
  d.Frame(items);
  EXPECT_TRUE(d.Whole());

  // A lost primary is restored by the clear.
  d.Display->LoseSurfaces();
  d.Video.ClearPrimary();
  EXPECT_FALSE(d.Video.Primary->IsLost());
}

// With 0 and 2 taken, the first shot gets 1, the second skips to 3, and 4 comes next. A slash at
// the end of the directory makes no difference.
TEST(VideoDevice, ScreenshotNamesFillTheFirstGap) {
  testing_support::temp_dir dir;
  for (int n : {0, 2})
    ASSERT_TRUE(testing_support::WriteFileBytes(dir.File("screenshot" + std::to_string(n) + ".bmp"), "x"));
  EXPECT_EQ(ScreenshotName(dir.Path()), dir.File("screenshot1.bmp"));
  device d;
  ASSERT_EQ(d.Video.WriteScreenshotIn(d.Video.Back.get(), dir.Path()), RES_Ok);
  ASSERT_EQ(d.Video.WriteScreenshotIn(d.Video.Back.get(), dir.Path() + "/"), RES_Ok);
  EXPECT_TRUE(std::filesystem::exists(dir.File("screenshot1.bmp")));
  EXPECT_TRUE(std::filesystem::exists(dir.File("screenshot3.bmp")));
  EXPECT_EQ(ScreenshotName(dir.Path()), dir.File("screenshot4.bmp"));
}

// Rows of a BMP are padded to four bytes: 1366 pixels are 4098 bytes of
// colour and two of padding.
TEST(VideoDevice, ScreenshotIsAValidBmpOfTheFrame) {
  struct size_case {
    int W, H;
    bool Use555;
  } cases[] = {{800, 600, false}, {1366, 3, false}, {7, 5, true}};
  for (const size_case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.W << "x" << c.H);
    testing_support::temp_dir dir;
    device d(true, c.Use555, c.W, c.H);
    // Left column white, the rest a colour that shows each channel.
    const uint16_t white = c.Use555 ? 0x7FFF : 0xFFFF;
    // Both layouts give red 16 * 8 = 128 and blue 4 * 8 = 32; green is 16 * 4 = 64 with six bits
    // and 8 * 8 = 64 with five. The low bits stay empty, so white becomes 248, or 252 for six-bit
    // green.
    const uint16_t mixed = c.Use555 ? uint16_t(0x4000 | 0x0100 | 0x0004) : uint16_t(0x8000 | 0x0200 | 0x0004);
    auto column = SolidSprite(1, c.H, white);
    auto rest = SolidSprite(c.W - 1, c.H, mixed);
    d.Frame({{column.get(), 0, 0, 1, {}}, {rest.get(), 1, 0, 1, {}}});
    ASSERT_EQ(d.Video.WriteScreenshotIn(d.Video.Back.get(), dir.Path()), RES_Ok);

    const std::string path = dir.File("screenshot0.bmp");
    const std::string bmp = testing_support::ReadFileBytes(path);
    // Rounds up to a multiple of four: 7 pixels are 21 bytes, and (21 + 3) / 4 * 4 = 24.
    const std::size_t row = (static_cast<std::size_t>(c.W) * 3 + 3) / 4 * 4;
    ASSERT_EQ(bmp.size(), 54 + row * c.H);
    if (c.W == 800) {
      EXPECT_EQ(bmp.size(), 1440054u);
    }
    EXPECT_EQ(Read32(bmp, 2), bmp.size());
    EXPECT_EQ(Read32(bmp, 34), row * c.H);
    EXPECT_EQ(Identify(path), "BMP3 " + std::to_string(c.W) + " " + std::to_string(c.H) + " 8");
    // Bottom row first; blue, green, red.
    auto px = [&](int x, int yFromBottom) {
      std::size_t at = 54 + row * yFromBottom + x * 3;
      // char may be signed, so without the cast 248 would come out negative.
      return std::vector<int>{uint8_t(bmp[at]), uint8_t(bmp[at + 1]), uint8_t(bmp[at + 2])};
    };
    // One pixel is taken from the bottom row and one from the top. At 1366 x 3 the top row lies
    // behind two padded rows, so a wrong row length would shift it.
    EXPECT_EQ(px(0, 0), (std::vector<int>{248, c.Use555 ? 248 : 252, 248}));
    EXPECT_EQ(px(1, c.H - 1), (std::vector<int>{32, c.Use555 ? 64 : 64, 128}));
  }
}

TEST(VideoDevice, ScreenshotFailuresAnswer255) {
  testing_support::temp_dir dir;
  device d;
  // The surface cannot be read.
  d.Display->FailNext(HEADLESS_Lock, DISPLAY_Failed);
  EXPECT_EQ(d.Video.WriteScreenshotIn(d.Video.Back.get(), dir.Path()), RES_Fail);
  EXPECT_FALSE(std::filesystem::exists(dir.File("screenshot0.bmp")));
  // The file cannot be created.
  EXPECT_EQ(d.Video.WriteScreenshotIn(d.Video.Back.get(), dir.File("missing")), RES_Fail);
  // No surface at all.
  EXPECT_EQ(d.Video.WriteScreenshotIn(nullptr, dir.Path()), RES_Fail);
  // A long directory name is used whole.
  std::string deep = dir.Path() + "/" + std::string(150, 'd');
  std::filesystem::create_directory(deep);
  EXPECT_EQ(d.Video.WriteScreenshotIn(d.Video.Back.get(), deep), RES_Ok);
  EXPECT_TRUE(std::filesystem::exists(deep + "/screenshot0.bmp"));
}
