// The in-game screen's frame: a level of 4096 x 4096 px covered with ground
// tiles, 200 soldiers in view of which 15 are selected and one hovered, the
// camera scrolling 16 px on every update (back and forth, so the soldiers
// stay in view). One frame is the dialogs' update (the screen's update:
// buttons, hover, scrolling with the renderer's scroll), their draw (the
// world through the view, the selection bars, the cursor info) and the
// renderer's composition, at 800 x 600 and 1920 x 1080, beside two memcpys
// of a frame of that size (goal: at most 4x). Then the pickers with 2,000
// objects in view: ObjectAt and a full-screen ObjectsInRect (goal: each
// under 5 % of the 800 x 600 frame of that scene; printed also beside the
// 200-soldier frame).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "control/units/unit_mind.h"
#include "dialogs/dialog_system.h"
#include "engine/input_system.h"
#include "engine/trig_tables.h"
#include "frontend/ingame/di_game_view.h"
#include "frontend/ingame/game_controller.h"
#include "frontend/ingame/game_dialog.h"
#include "graphics/renderer.h"
#include "graphics/sprites/sprite.h"
#include "tests/frontend/frontend_fixture.h"
#include "tools/level_builder/headless_world.h"
#include "tools/level_builder/level_builder.h"
#include "world/types/object_kinds.h"
#include "world/types/object_type.h"
#include "world/units/unit_object.h"
#include "world/units/unit_type.h"
#include "world/world.h"

namespace {

constexpr int32_t TYPE_Ground = 1, TYPE_Soldier = 2;
// Frames of the scroll in one direction before it turns.
constexpr int BENCH_ScrollRun = 24;

struct screen_scene {
  screen_scene(int width, int height, int soldiers)
      : B(width, height), Level(std::make_unique<unit_minds>(), "Bench", 4096, 4096) {
    BuildTrigTables();
    headless_world::SetRandomPosition(0);
    B.WriteScript("local bars = {HealthLineS = 1, HealthLineE = 11, AmmoLineS = 12, AmmoLineE = 22}\n"
                  "function Ext_Name2Spr(name) return bars[name] or 0 end\n"
                  "function Shell_Init() end\n");
    B.Shell->Init();
    // The bar pictures: 11 health and 11 ammunition frames of 20 x 2 px.
    for (int i = 0; i < 22; ++i) {
      const int index = B.Shell->AddSprite("bar", 0);
      if (sprite *s = B.Shell->BankSprite(index)) s->Init("", 20, 2, 0, 0, SPR_FormatPlain, 0, true);
    }

    Level.AddGround(TYPE_Ground, "turf", 0, 1);
    Level.CoverWithGround(TYPE_Ground);
    auto *type = static_cast<unit_type *>(Level.AddType(
        KIND_Unit, TYPE_Soldier, "soldier", uint32_t(TF_Active) | CLASS_Infantry, 12, 12, 24, 1, 16, 24));
    type->Capabilities = 0xFFF;
    type->HotX = 8;
    type->HotY = 24;
    Level.AddSide(1);
    world &w = Level.World();
    // The soldiers fill the middle of the view, whatever its size.
    std::mt19937 rng(3);
    const int spread = std::min(width, height) / 2;
    for (int i = 0; i < soldiers; ++i) {
      const int sx = int(rng() % unsigned(spread)) - spread / 2,
                sy = int(rng() % unsigned(spread)) - spread / 2;
      // Screen right is +x -y, screen down +x +y.
      Units.push_back(As<unit_object>(Level.AddObject(TYPE_Soldier, sx + sy, sy - sx, 0, 1)));
    }

    di_game_view view(&w, fixed(), fixed(), fixed());
    view.Place(ID_GameView, ID_GameScreen, 0, 0, IF_Visible);
    view.W = width;
    view.H = height;
    View = static_cast<di_game_view *>(B.Dialogs.AddItem(view));
    dialog_item screen;
    screen.Place(ID_GameScreen, 0, 0, 0, IF_Enabled | IF_Visible);
    screen.W = width;
    screen.H = height;
    screen.WorkFunc = GameDialog;
    B.Dialogs.AddItem(screen);
    Control = ControllerOf(B.Dialogs);
    for (int i = 0; i < CONTROL_MaxSelection && i < int(Units.size()); ++i)
      Control->Select(Units[std::size_t(i)]);
    if (!Units.empty()) Control->SetHovered(Units.back());
    Frame();
  }
  ~screen_scene() { B.Dialogs.DeleteAllItems(); }

  void Frame() {
    // The arrow turns every BENCH_ScrollRun frames.
    const bool right = (Frames++ / BENCH_ScrollRun) % 2 == 0;
    B.Input.Keys[SCAN_Right] = right ? KEY_Held : KEY_Up;
    B.Input.Keys[SCAN_Left] = right ? KEY_Up : KEY_Held;
    B.Dialogs.Update();
    B.Dialogs.Draw(*B.Video.Renderer);
    B.Video.Renderer->EndFrame();
  }

  frontend_fixture::bench B;
  level_builder Level;
  std::vector<unit_object *> Units;
  di_game_view *View = nullptr;
  game_controller *Control = nullptr;
  long Frames = 0;
};

void BM_InGameFrame(benchmark::State &state, int width, int height, int soldiers) {
  screen_scene s(width, height, soldiers);
  for (auto _ : state)
    s.Frame();
  state.counters["visible"] = double(s.Level.World().Visible.Size());
  // Pictures queued by a frame: the visible objects, 2 bars for each
  // selected soldier and for the hovered one.
  s.B.Dialogs.Draw(*s.B.Video.Renderer);
  state.counters["queued"] = double(s.B.Video.Renderer->QueuedCount());
  s.B.Video.Renderer->EndFrame();
}
BENCHMARK_CAPTURE(BM_InGameFrame, 800x600, 800, 600, 200)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_InGameFrame, 1920x1080, 1920, 1080, 200)->Unit(benchmark::kMicrosecond);
// The pickers' scene as a frame.
BENCHMARK_CAPTURE(BM_InGameFrame, 800x600_2000, 800, 600, 2000)->Unit(benchmark::kMicrosecond);

void BM_TwoMemcpys(benchmark::State &state, int width, int height) {
  const std::size_t bytes = std::size_t(width) * std::size_t(height) * 2;
  std::vector<uint8_t> a(bytes, 1), b(bytes), c(bytes);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    std::memcpy(c.data(), b.data(), bytes);
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(BM_TwoMemcpys, 800x600, 800, 600)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TwoMemcpys, 1920x1080, 1920, 1080)->Unit(benchmark::kMicrosecond);

// 2,000 soldiers in an 800 x 600 view, the world drawn once.
struct picking_scene : screen_scene {
  picking_scene() : screen_scene(800, 600, 2000) {}
};

void BM_ObjectAt(benchmark::State &state) {
  picking_scene s;
  object_array<world_object> out;
  int x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.View->ObjectAt(300 + x, 250 + x, out));
    x = (x + 7) % 200;
  }
  state.counters["visible"] = double(s.Level.World().Visible.Size());
}
BENCHMARK(BM_ObjectAt)->Unit(benchmark::kMicrosecond);

void BM_ObjectsInRectFullScreen(benchmark::State &state) {
  picking_scene s;
  object_array<world_object> out;
  for (auto _ : state)
    benchmark::DoNotOptimize(s.View->ObjectsInRect({0, 0, 799, 599}, out));
  state.counters["found"] = double(out.Size());
}
BENCHMARK(BM_ObjectsInRectFullScreen)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-56s %10s %s\n", "", "measured", "goal");
  for (const char *size : {"800x600", "1920x1080"}) {
    const double frame = reporter.Times[std::string("BM_InGameFrame/") + size];
    const double copies = reporter.Times[std::string("BM_TwoMemcpys/") + size];
    if (frame > 0 && copies > 0)
      std::printf("%-56s %9.2fx %s\n",
                  (std::string("in-game frame ") + size + " / two memcpys of the frame").c_str(),
                  frame / copies, "<= 4x");
  }
  // The pickers beside the frame of their own scene (2,000 soldiers in
  // view), and beside the 200-soldier frame.
  const double own = reporter.Times["BM_InGameFrame/800x600_2000"];
  const double small = reporter.Times["BM_InGameFrame/800x600"];
  for (const char *picker : {"BM_ObjectAt", "BM_ObjectsInRectFullScreen"}) {
    const double t = reporter.Times[picker];
    if (own > 0 && t > 0)
      std::printf("%-56s %9.2f%% %s\n", (std::string(picker + 3) + ", 2,000 in view / their frame").c_str(),
                  100.0 * t / own, "< 5 %");
    if (small > 0 && t > 0)
      std::printf("%-56s %9.2f%% %s\n",
                  (std::string(picker + 3) + ", 2,000 in view / 200-soldier frame").c_str(),
                  100.0 * t / small, "");
  }
  benchmark::Shutdown();
  return 0;
}
