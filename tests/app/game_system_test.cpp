#include "app/game_system.h"

#include "app/message_loop.h"
#include "engine/audio/audio_system.h"
#include "engine/log/console.h"
#include "engine/log/log.h"
#include "engine/result.h"
#include "frontend/app_shell.h"
#include "graphics/effects/texture_source.h"
#include "graphics/images/image_loader.h"
#include "graphics/load_progress.h"
#include "graphics/video_device.h"
#include "platform/clock.h"
#include "platform/directories.h"
#include "platform/headless_display.h"
#include "platform/headless_window.h"
#include "platform/input_device.h"
#include "platform/silent_sound_library.h"
#include "platform/sound_library.h"
#include "platform/termination.h"
#include "tests/testing/console_log.h"
#include "tests/testing/temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::ReadConsoleLog;

// The application object of one test, made headless in a program directory
// of its own, and reachable through TheSystem as in the program.
class GameSystem : public ::testing::Test {
protected:
  void SetUp() override { platform::ClearTermination(); }
  void TearDown() override {
    System.reset();
    TheSystem = nullptr;
    platform::ClearTermination();
  }

  game_system &Make(const std::string &programDir) {
    platform::instance inst;
    inst.Headless = true;
    inst.ModulePath = programDir + "/tarmolinde";
    inst.NewWindow = [this]() {
      auto w = std::make_unique<platform::headless_window>();
      w->FailCreate = FailWindow;
      Window = w.get();
      return std::unique_ptr<platform::main_window>(std::move(w));
    };
    inst.NewInput = [this]() {
      auto in = std::make_unique<platform::scripted_input>();
      Keys = in.get();
      return std::unique_ptr<platform::input_device>(std::move(in));
    };
    System = std::make_unique<game_system>(inst);
    TheSystem = System.get();
    return *System;
  }
  std::string Canonical(const std::string &dir) { return std::filesystem::canonical(dir).string(); }

  testing_support::temp_dir Dir;
  testing_support::scoped_cwd KeepCwd{Dir.Path()};
  std::unique_ptr<game_system> System;
  platform::headless_window *Window = nullptr;
  platform::scripted_input *Keys = nullptr;
  bool FailWindow = false;
};

} // namespace

TEST_F(GameSystem, ActivateBeforeAnyDeviceExists) {
  game_system &system = Make(Dir.Path());
  ASSERT_EQ(platform::TheSoundLibrary(), nullptr);
  EXPECT_TRUE(system.Active);
  system.Activate(false);
  EXPECT_FALSE(system.Active);
  system.Activate(true);
  EXPECT_TRUE(system.Active);
  // The activation message without a window, a shell or devices.
  EXPECT_EQ(MainWindowProc({platform::WE_Activate, 0}), 0);
  EXPECT_FALSE(system.Active);
  EXPECT_EQ(MainWindowProc({platform::WE_Destroy, 0}), 0);
}

TEST_F(GameSystem, ActivationPausesAndResumesAllSound) {
  platform::silent_sound_library sound; // not even opened
  platform::SetTheSoundLibrary(&sound);
  game_system &system = Make(Dir.Path());
  system.Activate(false);
  system.Activate(true);
  platform::SetTheSoundLibrary(nullptr);
  EXPECT_EQ(sound.Calls(), (std::vector<std::string>{"Pause 1", "Pause 0"}));
}

TEST_F(GameSystem, ReactivationDropsTheTimeSpentInactive) {
  platform::fake_clock clock;
  game_system &system = Make(Dir.Path());
  ASSERT_EQ(system.Init(), RES_Ok);
  clock.AdvanceMs(100); // 3 units of 1/32 s
  EXPECT_EQ(system.MainTimer.Delta(), 3);
  system.Activate(false);
  clock.AdvanceMs(10000);
  system.Activate(true);
  EXPECT_EQ(system.MainTimer.Delta(), 0);
  clock.AdvanceMs(32);
  EXPECT_EQ(system.MainTimer.Delta(), 1);
}

TEST_F(GameSystem, InitAndDeInitRunTheirStepsInOrder) {
  game_system &system = Make(Dir.Path());
  ASSERT_EQ(system.Init(), RES_Ok);
  EXPECT_EQ(system.ExeDirectory, Dir.Path());
  EXPECT_EQ(platform::CurrentDirectory(), Canonical(Dir.Path()));
  ASSERT_NE(system.Console, nullptr);
  ASSERT_NE(system.Window, nullptr);
  EXPECT_EQ(system.Window->Description().Title, "Tarmolinde");
  EXPECT_EQ(system.Window->Description().ClientWidth, 800);
  EXPECT_EQ(system.Window->Description().ClientHeight, 600);
  EXPECT_EQ(system.Input.Device.get(), Keys);
  // Logging goes through what the system opened while it runs; the display
  // hands out the image files, the loading bar and the level's textures.
  EXPECT_EQ(LogConsole(), system.Console.get());
  ASSERT_NE(system.Video, nullptr);
  EXPECT_NE(system.Video->Graphics.Images, nullptr);
  EXPECT_EQ(system.Video->Graphics.Progress, &system.Progress);
  EXPECT_NE(system.Video->Graphics.Textures, nullptr);
  ASSERT_NE(system.Texts.Get(7), nullptr); // the interface texts are loaded
  EXPECT_EQ(std::u16string(system.Texts.Get(7)), u"OK");

  system.Fonts.PushBack(font{});
  // DeInit goes back to the program directory, wherever the program went.
  testing_support::temp_dir elsewhere;
  platform::SetCurrentDirectory(elsewhere.Path());
  EXPECT_EQ(system.DeInit(), RES_Ok);
  EXPECT_EQ(platform::CurrentDirectory(), Canonical(Dir.Path()));
  EXPECT_EQ(system.Console, nullptr);
  EXPECT_EQ(system.Input.Device, nullptr);
  EXPECT_EQ(system.Fonts.Size(), 0u); // every font released
  EXPECT_EQ(system.Texts.Count(), 0u);
  EXPECT_EQ(LogConsole(), nullptr);
  EXPECT_EQ(system.Video, nullptr);
  EXPECT_EQ(system.DeInit(), RES_Ok); // a second call does nothing
  // No config.ini at the start: the defaults are written back beside the
  // program at the end.
  EXPECT_TRUE(std::filesystem::exists(Dir.File("config.ini")));

  std::vector<std::string> expected = {
      "game_system::Init : Begin Initialization",
      "game_system::Init : Init Script Interpreter",
      "game_system::Init : Load Texts",
      "game_system::Init : Init Main Window",
      "game_system::Init : Init Video",
      "game_system::Init : Init Input",
      "game_system::Init : Init Audio",
      "game_system::Init : End Initialization",
      "game_system::DeInit : Begin",
      "game_system::DeInit : End",
  };
  std::vector<std::string> got;
  for (const std::string &line : ReadConsoleLog(Dir.File("console.log")))
    if (line.rfind("game_system::", 0) == 0) got.push_back(line);
  EXPECT_EQ(got, expected);
}

TEST_F(GameSystem, ConfigIniShapesTheWindowAndTheMouseRange) {
  config settings;
  settings.SetDefaults();
  settings.VideoFlags |= config::CFG_WindowMode;
  settings.ScreenWidth = 640;
  settings.ScreenHeight = 480;
  ASSERT_TRUE(testing_support::WriteFileBytes(Dir.File("config.ini"), settings.Format()));

  game_system &system = Make(Dir.Path());
  ASSERT_EQ(system.Init(), RES_Ok);
  const platform::window_desc &desc = system.Window->Description();
  EXPECT_TRUE(desc.Windowed);
  EXPECT_EQ(desc.ClientWidth, 640);
  EXPECT_EQ(desc.ClientHeight, 480);
  EXPECT_TRUE(system.Input.Windowed);
  EXPECT_EQ(system.Input.Range.x1, 639);
  EXPECT_EQ(system.Input.Range.y1, 479);
  EXPECT_EQ(system.Input.Range.z1, 10);
}

// Settings out of range are used clamped, and written back as they were read.
TEST_F(GameSystem, ConfigIniOutOfRangeIsClampedAndKept) {
  const std::u16string text =
      u"\uFEFFVideo.ScreenWidth = 0\nVideo.ScreenHeight = -7\nAudio.SoundVolume = -5\n";
  std::string bytes;
  for (char16_t c : text)
    bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  ASSERT_TRUE(testing_support::WriteFileBytes(Dir.File("config.ini"), bytes));

  game_system &system = Make(Dir.Path());
  ASSERT_EQ(system.Init(), RES_Ok);
  EXPECT_EQ(system.Window->Description().ClientWidth, 800);
  EXPECT_EQ(system.Window->Description().ClientHeight, 600);
  EXPECT_EQ(system.Config.SoundVolumeUsed(), 0);
  ASSERT_EQ(system.DeInit(), RES_Ok);

  config back;
  const std::string saved = testing_support::ReadFileBytes(Dir.File("config.ini"));
  ASSERT_EQ(back.Parse(saved.data(), saved.size()), RES_Ok);
  EXPECT_EQ(back.ScreenWidth, 0);
  EXPECT_EQ(back.ScreenHeight, -7);
  EXPECT_EQ(back.SoundVolume, -5);
}

TEST(ProgramDirectory, IsThePathUpToTheLastSeparator) {
  struct row {
    std::string Path, Directory;
  } rows[] = {
      {"/opt/tarmolinde/tarmolinde", "/opt/tarmolinde"},
      {"/opt/a b/\"q\"/tarmolinde", "/opt/a b/\"q\""}, // a real path keeps every character
      {"/tarmolinde", ""},                             // cut at the first character: none
      {"tarmolinde", ""},
      {"", ""},
      {"/" + std::string(300, 'x') + "/tarmolinde", "/" + std::string(300, 'x')},
  };
  for (const row &r : rows)
    EXPECT_EQ(ProgramDirectoryOf(r.Path), r.Directory) << r.Path;
}

TEST_F(GameSystem, LongProgramDirectoryIsKeptWhole) {
  // Well past any 128- or 512-character buffer.
  std::string deep = Dir.Path();
  for (int i = 0; i < 9; ++i)
    deep += "/" + std::string(70, char('a' + i));
  std::filesystem::create_directories(deep);
  game_system &system = Make(deep);
  ASSERT_EQ(system.Init(), RES_Ok);
  EXPECT_EQ(system.ExeDirectory, deep);
  EXPECT_EQ(platform::CurrentDirectory(), Canonical(deep));
  EXPECT_TRUE(std::filesystem::exists(deep + "/console.log"));
}

TEST_F(GameSystem, ProgramAtTheRootUsesTheCurrentDirectory) {
  platform::instance inst;
  inst.Headless = true;
  inst.ModulePath = "/tarmolinde";
  System = std::make_unique<game_system>(inst);
  TheSystem = System.get();
  ASSERT_EQ(System->Init(), RES_Ok);
  EXPECT_EQ(System->ExeDirectory, Canonical(Dir.Path()));
}

TEST_F(GameSystem, FailedWindowEndsStartUpWithTheReason) {
  FailWindow = true;
  game_system &system = Make(Dir.Path());
  EXPECT_EQ(system.Init(), RES_Fail);
  EXPECT_EQ(system.Window, nullptr);
  std::vector<std::string> lines = ReadConsoleLog(Dir.File("console.log"));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back(), "game_system::Init : Initialization Error!");
  EXPECT_EQ(lines[lines.size() - 2], "      game_system::CreateMainWindow : no display");
  for (const std::string &line : lines)
    EXPECT_NE(line, "game_system::Init : Init Video");
}

// The loop, scripted through the headless window; the shell's tick counts
// the frames.
namespace {
int Frames = 0;
std::vector<bool> ShellActivations;

class counting_shell : public app_shell {
public:
  void Activate(bool active) override { ShellActivations.push_back(active); }
  void Tick() override { ++Frames; }
  const sprite_array *PickTexture() override { return &Textures; }
  sprite_array Textures;
};
} // namespace

class MessageLoop : public GameSystem {
protected:
  void SetUp() override {
    GameSystem::SetUp();
    Frames = 0;
    ShellActivations.clear();
    ASSERT_EQ(Make(Dir.Path()).Init(), RES_Ok);
    System->Shell = std::make_unique<counting_shell>();
    ASSERT_NE(Window, nullptr);
  }
};

TEST_F(MessageLoop, InactiveApplicationRunsNoFramesAndDestructionEndsTheLoop) {
  int framesAtWait = -1;
  bool deactivated = false;
  Window->OnIdle = [&](platform::headless_window &w) {
    if (Frames == 3 && !deactivated) {
      deactivated = true;
      w.PushActivate(false);
    }
    if (Frames == 6) w.Destroy(); // as the exit of a menu does
  };
  Window->OnWait = [&](platform::headless_window &w) {
    // Asleep while inactive: no frame ran since the deactivation.
    framesAtWait = Frames;
    w.Push({platform::WE_Close, 0}); // the close box is ignored
    w.PushActivate(true);
  };
  RunMessageLoop(*System);

  EXPECT_FALSE(Window->Starved);
  EXPECT_EQ(framesAtWait, 3);
  EXPECT_EQ(Frames, 6);
  EXPECT_EQ(Window->Waits, 1);
  EXPECT_EQ(ShellActivations, (std::vector<bool>{false, true}));
  EXPECT_TRUE(System->Active);
  EXPECT_FALSE(Window->Exists());
}

// The texture effect's textures are the running level's: the shell's once
// there is one, none before.
TEST_F(MessageLoop, TheLevelTexturesComeFromTheShell) {
  texture_source *textures = System->Video->Graphics.Textures;
  ASSERT_NE(textures, nullptr);
  EXPECT_EQ(textures->PickTexture(), &static_cast<counting_shell &>(*System->Shell).Textures);
  System->Shell.reset();
  EXPECT_EQ(textures->PickTexture(), nullptr);
}

TEST_F(MessageLoop, CloseRequestsAreIgnored) {
  int closedAt = -1;
  Window->OnIdle = [&](platform::headless_window &w) {
    if (Frames == 3)
      w.Destroy();
    else if (closedAt != Frames) {
      closedAt = Frames;
      w.Push({platform::WE_Close, 0});
    }
  };
  RunMessageLoop(*System);
  EXPECT_EQ(Frames, 3);
  EXPECT_FALSE(Window->Starved);
}

TEST_F(MessageLoop, TerminationEndsThroughTheOrdinaryShutdown) {
  Window->OnIdle = [](platform::headless_window &) {
    if (Frames == 2) platform::RequestTermination();
  };
  RunMessageLoop(*System);
  EXPECT_EQ(Frames, 2);
  EXPECT_FALSE(Window->Exists());
  EXPECT_FALSE(Window->Starved);
  System.reset(); // the destructor's DeInit
  TheSystem = nullptr;
  std::vector<std::string> lines = ReadConsoleLog(Dir.File("console.log"));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "game_system::DeInit : End"), lines.end());
}

TEST_F(GameSystem, ShutdownEndsWithTheHeapReport) {
  game_system &system = Make(Dir.Path());
  ASSERT_EQ(system.Init(), RES_Ok);
  EXPECT_EQ(system.DeInit(), RES_Ok);
  std::vector<std::string> lines = ReadConsoleLog(Dir.File("console.log"));
  auto end = std::find(lines.begin(), lines.end(), "game_system::DeInit : End");
  ASSERT_NE(end, lines.end());
  // The report follows at once: its heading, then the figures of the heap.
  ASSERT_GE(lines.end() - end, 13);
  EXPECT_EQ(end[1], "      Memory Info:");
  EXPECT_EQ(end[2], "      -------------------");
  EXPECT_EQ(end[3].rfind("      Global Blocks = ", 0), 0u) << end[3];
  EXPECT_EQ(end[5], "      Global Block Size = 16777216");
  EXPECT_EQ(end[6], "      Memory Align = 32");
  EXPECT_EQ(end[11].rfind("      Servise Percent = ", 0), 0u) << end[11];
  EXPECT_EQ(end[12], "        Global Blocks Info");
  EXPECT_EQ(lines.back(), "         ");
}

TEST_F(GameSystem, PrintScreenReleasedTakesOneScreenshotBesideTheProgram) {
  game_system &system = Make(Dir.Path());
  ASSERT_EQ(system.Init(), RES_Ok);
  ASSERT_NE(Keys, nullptr);
  testing_support::temp_dir elsewhere;
  platform::SetCurrentDirectory(elsewhere.Path());
  Keys->Press(SCAN_PrintScreen);
  system.RunFrame();
  system.RunFrame();
  EXPECT_FALSE(std::filesystem::exists(Dir.File("screenshot0.bmp"))) << "held, not yet released";
  Keys->Release(SCAN_PrintScreen);
  system.RunFrame();
  system.RunFrame();
  EXPECT_TRUE(std::filesystem::exists(Dir.File("screenshot0.bmp")));
  EXPECT_FALSE(std::filesystem::exists(Dir.File("screenshot1.bmp")));
  EXPECT_FALSE(std::filesystem::exists(elsewhere.File("screenshot0.bmp")));
}

namespace {

// Notes the messages the item gets in the vector its Params points to.
int NoteMessages(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  reinterpret_cast<std::vector<int> *>(item->Params)->push_back(msg);
  return dialog_item::DefaultWorkFunction(item, msg, a, b);
}

// A bank of two pictures for the loading screen.
class loading_bank : public dialog_shell {
public:
  loading_bank() {
    for (sprite &s : Pictures)
      s.Init("", 40, 6, 0, 0, SPR_FormatPlain, 0, true);
  }
  sprite *BankSprite(int index) override { return index == 1 || index == 2 ? &Pictures[index - 1] : nullptr; }
  const sound_record *FindSound(int) override { return nullptr; }
  std::unique_ptr<sprite> StretchTemplate(const sprite &, int, int) override { return nullptr; }
  sprite Pictures[2];
};

} // namespace

TEST_F(GameSystem, TheFrameDrivesTheDialogLayer) {
  platform::fake_clock clock;
  game_system &system = Make(Dir.Path());
  ASSERT_EQ(system.Init(), RES_Ok);
  std::vector<int> seen;
  dialog_item proto;
  proto.ID = 5;
  proto.W = proto.H = 100;
  proto.Flags = IF_Enabled | IF_Visible;
  proto.Params = reinterpret_cast<uintptr_t>(&seen);
  proto.WorkFunc = NoteMessages;
  system.Dialogs.AddItem(proto);
  system.Dialogs.SetFocus(5);
  seen.clear();

  // Input and drawing on every step; the update and the animation only in
  // a step in which the main timer advanced, once however far.
  Keys->Press(0x1E);
  system.RunFrame();
  EXPECT_EQ(seen, (std::vector<int>{MSG_KeyDown, MSG_Draw}));
  seen.clear();
  clock.AdvanceMs(100);
  system.RunFrame();
  EXPECT_EQ(seen, (std::vector<int>{MSG_Update, MSG_Animate, MSG_Draw}));
  seen.clear();

  // The loaders' reports reach the loading screen, which runs the render
  // step itself: the dialog layer is drawn and the frame presented.
  ASSERT_EQ(system.Video->Graphics.Progress, &system.Progress);
  system.Dialogs.SetShell(std::make_unique<loading_bank>());
  system.Dialogs.SetProgress(1, 2);
  system.Progress.Enabled = 1;
  auto *display = dynamic_cast<platform::headless_display *>(system.Video->Display.get());
  ASSERT_NE(display, nullptr);
  const int presents = display->PresentCount();
  { progress_range share(system.Video->Graphics.Progress, 50); }
  EXPECT_EQ(display->PresentCount(), presents + 1);
  EXPECT_EQ(seen, (std::vector<int>{MSG_Draw}));
  seen.clear();

  // Shutdown deletes every item.
  system.DeInit();
  EXPECT_EQ(seen, (std::vector<int>{MSG_Detach}));
  EXPECT_EQ(system.Dialogs.ItemCount(), 0u);
  EXPECT_EQ(system.Video, nullptr);
}

// Which backend runs is the instance's choice alone: the application object
// makes every device through it, the display on the window just made.
TEST_F(GameSystem, EveryDeviceComesFromTheInstance) {
  platform::instance inst;
  inst.Headless = true;
  inst.ModulePath = Dir.File("tarmolinde");
  platform::main_window *window = nullptr;
  platform::main_window *displayedOn = nullptr;
  platform::display *display = nullptr;
  platform::input_device *input = nullptr;
  platform::sound_library *sound = nullptr;
  inst.NewWindow = [&]() {
    auto w = platform::NewHeadlessWindow();
    window = w.get();
    return w;
  };
  inst.NewDisplay = [&](platform::main_window &on) {
    displayedOn = &on;
    auto d = std::make_unique<platform::headless_display>();
    display = d.get();
    return std::unique_ptr<platform::display>(std::move(d));
  };
  inst.NewInput = [&]() {
    auto in = std::make_unique<platform::scripted_input>();
    input = in.get();
    return std::unique_ptr<platform::input_device>(std::move(in));
  };
  inst.NewSound = [&]() {
    auto lib = platform::CreateSoundLibrary(platform::sound_backend::Silent);
    sound = lib.get();
    return lib;
  };
  System = std::make_unique<game_system>(inst);
  TheSystem = System.get();
  ASSERT_EQ(System->Init(), 0);
  EXPECT_EQ(System->Window.get(), window);
  EXPECT_EQ(displayedOn, window);
  ASSERT_NE(System->Video, nullptr);
  EXPECT_EQ(System->Video->Display.get(), display);
  EXPECT_EQ(System->Input.Device.get(), input);
  ASSERT_NE(System->Audio, nullptr);
  EXPECT_EQ(System->Audio->Library(), sound);
}
