// The video device inside the application object: made by Init, cleared
// on activation, presenting every frame, taking a screenshot on Print
// Screen, gone after DeInit.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/game_system.h"
#include "engine/result.h"
#include "graphics/display_format.h"
#include "graphics/video_device.h"
#include "platform/headless_display.h"
#include "platform/input_device.h"
#include "tests/testing/temp_dir.h"

TEST(VideoInGameSystem, MadeByInitUsedByEveryFrameGoneAfterDeInit) {
  scoped_display_format format(DisplayFormat());
  testing_support::temp_dir dir;
  testing_support::scoped_cwd cwd(dir.Path());
  platform::instance inst;
  inst.Headless = true;
  inst.ModulePath = dir.File("tarmolinde");
  auto system = std::make_unique<game_system>(inst);
  TheSystem = system.get();

  ASSERT_EQ(system->Init(), RES_Ok);
  ASSERT_NE(system->Video, nullptr);
  video_device &video = *system->Video;
  EXPECT_EQ(video.Width, system->Config.ScreenWidthUsed());
  EXPECT_EQ(video.Height, system->Config.ScreenHeightUsed());
  auto *display = static_cast<platform::headless_display *>(video.Display.get());
  ASSERT_NE(display, nullptr);
  EXPECT_GE(display->Calls(platform::HEADLESS_Fill), 1) << "the primary is cleared at start-up";

  int fills = display->Calls(platform::HEADLESS_Fill);
  system->Activate(true);
  EXPECT_GT(display->Calls(platform::HEADLESS_Fill), fills) << "activation clears the screen";

  int presents = display->PresentCount();
  system->RunFrame();
  EXPECT_EQ(display->PresentCount(), presents + 1);

  // Print Screen pressed in one frame, released in the next.
  auto *keys = static_cast<platform::scripted_input *>(system->Input.Device.get());
  keys->Press(0xB7);
  system->RunFrame();
  keys->Release(0xB7);
  system->RunFrame();
  EXPECT_TRUE(std::filesystem::exists(dir.File("screenshot0.bmp")));

  system->DeInit();
  EXPECT_EQ(system->Video, nullptr);
  system.reset();
  TheSystem = nullptr;
}
