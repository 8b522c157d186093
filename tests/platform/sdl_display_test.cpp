// The SDL display on SDL's window-less video driver: modes, surfaces,
// presenting, the reset of the rendering device and the mouse mapping of the
// scaled full-screen picture.
#include "platform/sdl_display.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace platform;

namespace {

class SdlDisplay : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
    Window = SDL_CreateWindow("test", 0, 0, 320, 200, 0);
    ASSERT_NE(Window, nullptr) << SDL_GetError();
    Display = CreateSdlDisplay(Window);
    ASSERT_NE(Display, nullptr);
  }
  void TearDown() override {
    Display.reset();
    if (Window) SDL_DestroyWindow(Window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  SDL_Window *Window = nullptr;
  std::unique_ptr<display> Display;
};

} // namespace

TEST_F(SdlDisplay, WindowedPresentAndDeviceReset) {
  ASSERT_EQ(Display->SetCooperativeLevel(true), DISPLAY_Ok);
  std::unique_ptr<display_surface> primary, back;
  ASSERT_EQ(Display->CreatePrimary(320, 200, primary), DISPLAY_Ok);
  ASSERT_EQ(Display->CreateOffscreen(320, 200, back), DISPLAY_Ok);
  pixel_masks masks;
  ASSERT_EQ(Display->GetPixelFormat(&masks), DISPLAY_Ok);
  EXPECT_EQ(masks.Green, 0x07E0u);

  surface_desc desc;
  ASSERT_EQ(back->Lock(&desc), DISPLAY_Ok);
  EXPECT_GE(desc.Pitch, 640);
  EXPECT_EQ(Display->Present(back.get()), DISPLAY_Failed) << "a locked surface is not shown";
  back->Unlock();
  EXPECT_EQ(Display->Present(back.get()), DISPLAY_Ok);

  // The device reset: the primary (tied to the texture) is lost until
  // restored; memory surfaces keep working.
  SDL_Event reset{};
  reset.type = SDL_RENDER_DEVICE_RESET;
  SDL_PushEvent(&reset);
  EXPECT_EQ(primary->Lock(&desc), DISPLAY_SurfaceLost);
  EXPECT_EQ(back->Lock(&desc), DISPLAY_Ok);
  back->Unlock();
  EXPECT_EQ(Display->Present(back.get()), DISPLAY_SurfaceLost) << "the texture is gone";
  EXPECT_FALSE(back->IsLost());
  EXPECT_EQ(primary->Restore(), DISPLAY_Ok);
  EXPECT_EQ(Display->Present(back.get()), DISPLAY_Ok);
  EXPECT_EQ(primary->Fill(0x1234), DISPLAY_Ok);
  EXPECT_EQ(Display->Present(primary.get()), DISPLAY_Ok);
}

TEST_F(SdlDisplay, FullScreenMapsTheMouseBackOntoThePicture) {
  ASSERT_EQ(Display->SetCooperativeLevel(false), DISPLAY_Ok);
  ASSERT_EQ(Display->SetDisplayMode(100, 100), DISPLAY_Ok);
  std::unique_ptr<display_surface> primary;
  ASSERT_EQ(Display->CreatePrimary(100, 100, primary), DISPLAY_Ok);
  ASSERT_EQ(Display->Present(primary.get()), DISPLAY_Ok);

  int ww = 0, wh = 0;
  SDL_GetWindowSize(Window, &ww, &wh);
  ASSERT_GT(ww, 0);
  // The square picture is scaled to the window's height and centred.
  int scale = std::min(ww, wh);
  int left = (ww - scale) / 2, top = (wh - scale) / 2;
  int x = -1, y = -1;
  Display->WindowToPicture(left + 1, top + 1, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  Display->WindowToPicture(left + scale - 1, top + scale - 1, &x, &y);
  EXPECT_EQ(x, 99);
  EXPECT_EQ(y, 99);
  // The input system reads the same mapping through the platform function.
  DisplayWindowToPicture(left + scale / 2, top + scale / 2, &x, &y);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 50);
}
