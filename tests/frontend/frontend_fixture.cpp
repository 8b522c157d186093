#include "tests/frontend/frontend_fixture.h"

#include <filesystem>

#include "control/orders/movement_orders.h"
#include "control/units/unit_mind.h"
#include "engine/result.h"
#include "engine/text/resource.h"
#include "engine/trig_tables.h"
#include "tools/level_builder/level_builder.h"
#include "world/units/unit_object.h"

namespace frontend_fixture {

bench::bench(int width, int height, int64_t startMs)
    : Clock(startMs * 1000), Display(nullptr),
      Video(
          [this] {
            auto d = std::make_unique<platform::headless_display>(false);
            Display = d.get();
            return d;
          }(),
          true, width, height, graphics_services{&Images, &Progress, nullptr}) {
  Config.SetDefaults();
  Texts.LoadResource(RESOURCE_InterfaceTexts);
  Dialogs.Services.Input = &Input;
  Dialogs.Services.Texts = &Texts;
  Dialogs.Services.Fonts = &Fonts;
  Dialogs.Services.Script = &Script;
  Dialogs.Services.Audio = &Audio;
  Dialogs.Services.Config = &Config;
  AddFrontendWorkFunctions(Dialogs.WorkFunctions);
  Shell = std::make_unique<game_shell>(shell_services{Dialogs, Script, Video, Audio, Fonts, Texts, Config,
                                                      Progress, Input, Timers, Dir.Path()});
}

bench::~bench() {
  Shell.reset();
  Dialogs.DeleteAllItems();
}

bool bench::WriteFile(const std::string &name, const std::string &bytes) const {
  const std::filesystem::path path = File(name);
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  return testing_support::WriteFileBytes(path.string(), bytes);
}

int bench::BuildLevel(level_builder &level, const char *levelFile) const {
  std::error_code ec;
  std::filesystem::create_directories(File("data/worlds"), ec);
  return level.Write(File("data/worlds"), levelFile);
}

int bench::BuildSquadLevel(const char *levelFile, const char *baseName, int posts, const char *sound) const {
  BuildTrigTables();
  level_builder built(std::make_unique<unit_minds>(), baseName, 1024, 1024);
  object_type *type =
      built.AddType(KIND_Unit, 1, "soldier", uint32_t(TF_Active) | CLASS_Infantry, 12, 12, 24);
  if (!type) return RES_Fail;
  for (int32_t code : {UA_Stand, UA_Lie, UA_Walk, UA_Crawl, UA_DieStanding}) {
    dir_anim_record r(code);
    r.FrameCount = 16;
    r.Speed = ANIM_Cycle / 8;
    type->Anims.PushBack(r);
  }
  built.AddSide(1);
  if (sound) built.AddSound(sound, 10);
  built.AddGround(2, "turf");
  built.CoverWithGround(2);
  for (int i = 0; i < SQUAD_Units; ++i) {
    unit_object *u = As<unit_object>(built.AddObject(1, -100 + 40 * i, -100 + 30 * i, 0, 1));
    if (!u) return RES_Fail;
    if (i == 0) MindOf(*u)->Orders.SetOrder(std::make_unique<order_move>(fixed(200), fixed(150)));
  }
  if (posts > 0 &&
      !built.AddType(KIND_Object, 3, "post", uint32_t(TF_Active) | WithSubclass(CLASS_Obstacle, 1), 8, 8, 40))
    return RES_Fail;
  for (int i = 0; i < posts; ++i)
    if (!built.AddObject(3, -480 + 10 * (i % 90), 250 + 10 * ((i / 90) % 25), 0, 1)) return RES_Fail;
  return BuildLevel(built, levelFile);
}

bool bench::WriteGameScript(const std::string &extra) const {
  return WriteScript("function Shell_Init() end\n"
                     "function Dlg_Game()\n"
                     "  local screen = GetDialogs():CreateItem(700, 0, 0, 0, 0)\n"
                     "  screen:SetWorkFunction(WorkFunction.GameDialog())\n"
                     "end\n"
                     "MainMenus = 0\n"
                     "function Shell_MainMenu() MainMenus = MainMenus + 1 end\n" +
                     extra);
}

int bench::LuaNumber(const char *global) {
  const std::string chunk = std::string("function bench_number() return ") + global + " or 0 end";
  if (Script.RunString(chunk.c_str()) != RES_Ok) return 0;
  return Script.CallFunction("bench_number", 0, 0, 0, 0);
}

void bench::UseScriptInterface() {
  Script.RegisterInterface({&DialogPart, &ShellPart});
}

void bench::Mouse(int x, int y) {
  Input.Motion.x = x - Input.Position.x;
  Input.Motion.y = y - Input.Position.y;
  Input.Position.x = x;
  Input.Position.y = y;
}

void bench::TapKey(int code) {
  Key(code, KEY_Pressed);
  Frames(1);
  Key(code, KEY_Released);
  Frames(1);
}

void bench::Frames(int n, int64_t stepMs) {
  for (int i = 0; i < n; ++i) {
    Clock.AdvanceMs(stepMs);
    Dialogs.ProcessInput();
    Dialogs.Update();
    Dialogs.Animate();
    if (Shell) Shell->Tick();
    Dialogs.Draw(*Video.Renderer);
    Video.Present();
    ReleaseInput();
  }
}

void bench::ReleaseInput() {
  Input.Motion.x = Input.Motion.y = Input.Motion.z = 0;
  for (uint8_t &b : Input.Buttons)
    b = b == KEY_Pressed ? uint8_t(KEY_Held) : b == KEY_Released ? uint8_t(KEY_Up) : b;
  for (uint8_t &k : Input.Keys)
    k = k == KEY_Pressed ? uint8_t(KEY_Held) : k == KEY_Released ? uint8_t(KEY_Up) : k;
}

platform::silent_sound_library &bench::Sounds() {
  return static_cast<platform::silent_sound_library &>(*Audio.Library());
}

std::vector<std::string> bench::TakeSounds() {
  std::vector<std::string> calls = Sounds().Calls();
  Sounds().ClearCalls();
  return calls;
}

} // namespace frontend_fixture
