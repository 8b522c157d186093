// Trigger rules on a map of the standard size (8192 x 8192 px) covered with
// ground tiles, with 1,000 soldiers of two hostile sides spread at random,
// each running a trigger behaviour: world steps with five rules per unit
// beside the same steps with the behaviours' rules taken away, and the
// rules' evaluation alone (RunRules for every unit once). The share of the
// step the rules take is printed after the run.
//
// The five rules are what a mission's units commonly carry: enemies near
// the unit, riflemen of its side in its sight, a chain of a precondition
// (a named unit alive) guarding a count of a type in a box around the
// unit, and a countdown. Their actions change nothing (a sound the level
// does not have), so every step evaluates the same world.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "bench/ratio_reporter.h"
#include "control/behaviours/behaviour.h"
#include "control/behaviours/behaviour_list.h"
#include "control/behaviours/trigger_rule.h"
#include "control/units/unit_mind.h"
#include "engine/trig_tables.h"
#include "tools/level_builder/headless_world.h"
#include "world/sides/fog_map.h"
#include "world/units/unit_object.h"
#include "world/world.h"

namespace {

constexpr int32_t TYPE_Ground = 1, TYPE_Soldier = 2;
constexpr int RULES_Units = 1000;
constexpr int RULES_PerUnit = 5;
// A sound id the level does not have: the rules' actions do nothing.
constexpr int32_t RULES_NoSound = 9999;

// A soldier type with the animations a standing soldier plays.
std::unique_ptr<unit_type> Soldier() {
  auto t = std::make_unique<unit_type>();
  t->TypeID = TYPE_Soldier;
  t->SetName("soldier");
  t->SizeX = t->SizeY = fixed(12);
  t->SizeZ = fixed(24);
  t->Flags = uint32_t(TF_Active) | CLASS_Infantry;
  int32_t first = 0;
  for (int32_t code : {UA_Stand, UA_Lie, UA_DieStanding}) {
    dir_anim_record r(code);
    r.FirstFrame = first;
    r.FrameCount = 16;
    r.Speed = ANIM_Cycle / 8;
    t->Anims.PushBack(r);
    first += 16;
  }
  return t;
}

trigger_rule Rule(int32_t kind, std::initializer_list<int32_t> params, bool withAction = true) {
  trigger_rule r;
  r.Kind = kind;
  int i = 0;
  for (int32_t p : params)
    r.Params[i++] = p;
  if (withAction) {
    trigger_action a;
    a.Kind = ACT_Sound;
    a.Params[0] = RULES_NoSound;
    r.Actions.push_back(a);
  }
  return r;
}

// The five rules of a unit; leader is the unit the precondition names.
std::vector<trigger_rule> Rules(const unit_object &unit, int32_t leader, int32_t countdown) {
  const int32_t cx = unit.X.Raw + (unit.SizeX.Raw >> 1), cy = unit.Y.Raw + (unit.SizeY.Raw >> 1);
  const int32_t half = fixed(200).Raw;
  std::vector<trigger_rule> rules;
  rules.push_back(Rule(TEST_EnemiesNear, {1, 0, fixed(150).Raw}));
  rules.push_back(Rule(TEST_SideInSight, {3, unit.Side}));
  rules.push_back(Rule(TEST_ObjectAlive, {leader}, false));
  rules.push_back(Rule(TEST_TypeInBox, {5, TYPE_Soldier, cx - half, cy - half, cx + half, cy + half}));
  rules.push_back(Rule(TEST_Countdown, {countdown, 100}));
  return rules;
}

struct rules_scene {
  rules_scene() {
    BuildTrigTables();
    world &w = *Headless.World;
    object_type ground;
    ground.TypeID = TYPE_Ground;
    ground.Flags = WithSubclass(CLASS_Ground, 2);
    ground.SizeX = ground.SizeY = fixed(32);
    ground.SizeZ = fixed(2);
    object_type &g = static_cast<object_type &>(*w.Types.Add(ground));
    unit_type &soldier = static_cast<unit_type &>(*w.Types.Add(*Soldier()));
    for (int y = -4096; y < 4096; y += 32)
      for (int x = -4096; x < 4096; x += 32)
        w.SpawnObject(g, fixed(x), fixed(y), fixed(-2));
    for (int32_t side : {1, 2})
      w.Sides.Maps.emplace_back(w.PathFinder->Width, w.PathFinder->Height).SideId = side;
    w.Sides.Relations = {{0, -1}, {-1, 0}};
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> at(-4000, 4000);
    for (int i = 0; i < RULES_Units; ++i) {
      unit_object *u = As<unit_object>(w.SpawnObject(soldier, fixed(at(rng)), fixed(at(rng)), fixed(0)));
      if (!u) continue;
      u->Side = 1 + i % 2;
      Units.push_back(u);
    }
    for (std::size_t i = 0; i < Units.size(); ++i) {
      auto trigger = std::make_unique<behaviour_trigger>();
      Behaviours.push_back(trigger.get());
      behaviour_list &list = MindOf(*Units[i])->List;
      list.Clear();
      list.Append(std::move(trigger));
    }
    // The control parts learn their units in their first step.
    w.Step(1);
  }

  void GiveRules() {
    std::mt19937 rng(3);
    for (std::size_t i = 0; i < Units.size(); ++i)
      Behaviours[i]->Rules = Rules(*Units[i], Units[(i * 7) % Units.size()]->ID, int32_t(rng() % 100));
  }
  void TakeRules() {
    for (behaviour *b : Behaviours)
      b->Rules.clear();
  }

  headless_world Headless{std::make_unique<unit_minds>(), 0};
  std::vector<unit_object *> Units;
  std::vector<behaviour *> Behaviours;
};

rules_scene &Scene() {
  static rules_scene scene;
  return scene;
}

void BM_StepWithoutRules(benchmark::State &state) {
  rules_scene &s = Scene();
  s.TakeRules();
  for (auto _ : state)
    s.Headless.World->Step(1);
  state.counters["units"] = double(s.Units.size());
}
BENCHMARK(BM_StepWithoutRules)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_StepWithRules(benchmark::State &state) {
  rules_scene &s = Scene();
  s.GiveRules();
  for (auto _ : state)
    s.Headless.World->Step(1);
  state.counters["rules"] = double(s.Units.size() * RULES_PerUnit);
}
BENCHMARK(BM_StepWithRules)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RunRulesAlone(benchmark::State &state) {
  rules_scene &s = Scene();
  s.GiveRules();
  for (auto _ : state)
    for (std::size_t i = 0; i < s.Units.size(); ++i)
      benchmark::DoNotOptimize(s.Behaviours[i]->RunRules(*MindOf(*s.Units[i])));
  state.counters["rules"] = double(s.Units.size() * RULES_PerUnit);
}
BENCHMARK(BM_RunRulesAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double without = reporter.Times["BM_StepWithoutRules"], with = reporter.Times["BM_StepWithRules"],
               alone = reporter.Times["BM_RunRulesAlone"];
  if (without > 0 && with > 0) {
    std::printf("\n%d units, %d rules each:\n", RULES_Units, RULES_PerUnit);
    std::printf("  world step without rules   %8.3f ms (%6.0f steps/s, %5.1f x real time)\n", without,
                1e3 / without, 1e3 / without / WORLD_StepsPerSecond);
    std::printf("  world step with rules      %8.3f ms (%6.0f steps/s, %5.1f x real time)\n", with,
                1e3 / with, 1e3 / with / WORLD_StepsPerSecond);
    std::printf("  the rules' share of the step: %.0f %% (step with / without %.2fx)\n",
                100.0 * (with - without) / with, with / without);
  }
  if (alone > 0 && with > 0)
    std::printf("  RunRules alone             %8.3f ms, %.0f %% of the step with rules, %.0f ns a rule\n",
                alone, 100.0 * alone / with, alone * 1e6 / (RULES_Units * RULES_PerUnit));
  benchmark::Shutdown();
  return 0;
}
