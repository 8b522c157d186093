// Two sides of 500 soldiers each fighting on an open map of the standard
// size (512 x 512 path cells) until one side is gone: world steps per
// second beside real time (24 steps a second) and the goal of ten times
// real time, and the share of the step spent in enemy searches, in line of
// sight and in serving path requests.
//
// The soldiers stand sentry in two blocks facing each other out of sight;
// every 128 steps each soldier that watches with nothing to do is sent to
// attack an enemy (as a player's command would), and its sentry resumes
// when the attack ends; in between the sentries find, chase and fight the
// enemies they see themselves. Their rifles fire the weapons' own instant
// shots (the hit chance falling to 60 % at their 120 px) for a tenth of a
// soldier's health.
//
// The step is the world's own, its parts timed apart: the objects' ticks
// and the path finder's serving of the queued requests (the program checks
// first that it runs exactly as world::Step does, by the state hash). The
// enemy searches and the line of sight checks happen inside the ticks;
// their cost is taken by making the same calls again after each step for
// the units that made them (the searches of the watching units on their
// search tick, one check per fighting unit).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "control/behaviours/behaviour.h"
#include "control/orders/combat_orders.h"
#include "control/units/unit_mind.h"
#include "engine/trig_tables.h"
#include "tests/control/behaviours/combat_fixtures.h"
#include "tests/testing/generated_maps.h"
#include "tools/level_builder/headless_world.h"
#include "world/combat/combat_rules.h"
#include "world/units/unit_object.h"

namespace {

using clock_type = std::chrono::steady_clock;

constexpr int BATTLE_Cells = WORLD_StandardSizeXY / WORLD_CellPixels;
constexpr int BATTLE_SideSize = 500;
constexpr int BATTLE_MaxSteps = 40000;
constexpr int BATTLE_CommandSteps = 128;

double Seconds(clock_type::time_point a, clock_type::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// A soldier type with the animations a fighter plays, seeing 160 px, with
// the rifle of type 2.
std::unique_ptr<unit_type> Fighter() {
  auto t = std::make_unique<unit_type>();
  t->TypeID = 1;
  t->SetName("fighter");
  t->SizeX = t->SizeY = fixed(12);
  t->SizeZ = fixed(24);
  t->Flags = uint32_t(TF_Active) | CLASS_Infantry;
  t->Speed = 600;
  t->SightRange = 160 * 256;
  t->WeaponType = 2;
  int32_t first = 0;
  for (int32_t code : {UA_Stand, UA_Lie, UA_LieDown, UA_GetUp, UA_Walk, UA_Crawl, UA_DieStanding, UA_DieLying,
                       UA_Fire, UA_FireLying}) {
    dir_anim_record r(code);
    r.FirstFrame = first;
    r.FrameCount = 16;
    r.Speed = ANIM_Cycle / 8;
    t->Anims.PushBack(r);
    first += 16;
  }
  return t;
}

// What the step's parts took, in seconds.
struct step_times {
  double Step = 0, Ticks = 0, Paths = 0, Searches = 0, Sight = 0;
  int Steps = 0;
};

struct battle {
  battle() {
    BuildTrigTables();
    headless_world::SetRandomPosition(0);
    testing_support::ApplyGridMap(testing_support::OpenFieldMap(BATTLE_Cells), *W().PathFinder);
    combat_fixtures::MakeEnemies(W());
    combat_fixtures::AddRifle(W(), 2, 120, 60, 10);
    Type = static_cast<unit_type *>(W().Types.Add(*Fighter()));
    // Blocks of 25 x 20 soldiers 20 px apart, 240 px between the fronts.
    for (int side : {1, 2})
      for (int i = 0; i < BATTLE_SideSize; ++i) {
        const int col = i % 25, row = i / 25;
        const int x = side == 1 ? -120 - 20 * col : 120 + 20 * col;
        unit_object *u = As<unit_object>(W().SpawnObject(*Type, fixed(x), fixed(-200 + 20 * row), fixed(0)));
        u->Side = side;
        u->Facing = side == 1 ? 128 : 0;
        Sides[side].push_back(u);
      }
  }
  world &W() { return *Headless.World; }

  int Alive(int side) const {
    int n = 0;
    for (unit_object *u : Sides[side])
      n += !IsDead(u);
    return n;
  }
  bool Over() const { return Alive(1) == 0 || Alive(2) == 0; }

  // Every 128 steps, sends every watching sentry with nothing to do after
  // an enemy: the next live one of the other side, in turn.
  void Command() {
    if (W().Ticks % BATTLE_CommandSteps != 0) return;
    for (int side : {1, 2}) {
      std::vector<unit_object *> &foes = Sides[3 - side];
      for (unit_object *u : Sides[side]) {
        unit_mind *mind = MindOf(*u);
        behaviour *running = mind->List.Running();
        if (IsDead(u) || !running || running->GetKind() != BEHAVIOUR_Sentry ||
            running->State != FIGHT_Watching)
          continue;
        const int32_t kind = mind->Orders.CurrentKind();
        if (kind != ORDER_None && kind != ORDER_Idle) continue;
        for (std::size_t tries = 0; tries < foes.size(); ++tries) {
          unit_object *foe = foes[Next[side]++ % foes.size()];
          if (IsDead(foe)) continue;
          auto attack = std::make_unique<behaviour_attack>();
          attack->Target = foe->ID;
          mind->List.Append(std::move(attack));
          break;
        }
      }
    }
  }

  // The world's step as world::Step runs it, its parts timed apart.
  void TimedStep(step_times &t) {
    world &w = W();
    const auto t0 = clock_type::now();
    for (std::size_t i = w.Objects.ActiveSlots(); i-- > 0;) {
      world_object *obj = w.Objects.ActiveSlot(i);
      if (obj && !(obj->Flags & OF_Removed) && obj->Type) obj->Type->SendEvent(*obj, EV_Tick);
    }
    const auto t1 = clock_type::now();
    w.PathFinder->Update();
    const auto t2 = clock_type::now();
    w.Objects.Purge();
    w.Ticks = static_cast<int32_t>(static_cast<uint32_t>(w.Ticks) + 1);
    if (w.Ticks % WORLD_FogDecayPeriod == 0) w.DecayFog();
    const auto t3 = clock_type::now();
    t.Ticks += Seconds(t0, t1);
    t.Paths += Seconds(t1, t2);
    t.Step += Seconds(t0, t3);
    ++t.Steps;
  }

  // The units that search on this step and those that check a target's
  // line of sight, as the step begins.
  void NoteCallers() {
    Searchers.clear();
    Sighters.clear();
    for (int side : {1, 2})
      for (unit_object *u : Sides[side]) {
        behaviour *running = IsDead(u) ? nullptr : MindOf(*u)->List.Running();
        if (!running) continue;
        const int32_t kind = running->GetKind();
        if (kind == BEHAVIOUR_Sentry && running->State == FIGHT_Watching && u->TickCount % 32 == 0)
          Searchers.push_back(u);
        int32_t target = 0;
        if (kind == BEHAVIOUR_Sentry && running->State >= FIGHT_Chasing)
          target = static_cast<behaviour_sentry *>(running)->Target;
        if (kind == BEHAVIOUR_Attack && running->State != HUNT_Approach)
          target = static_cast<behaviour_attack *>(running)->Target;
        if (world_object *obj = target ? W().Objects.GetObject(target) : nullptr)
          Sighters.push_back({u, obj});
      }
  }
  // The same calls again, timed.
  void TimeCallers(step_times &t) {
    const auto t0 = clock_type::now();
    for (unit_object *u : Searchers)
      u->FindEnemiesInView(Found, fixed::FromRaw(u->SightRange));
    const auto t1 = clock_type::now();
    int seen = 0;
    for (auto [u, obj] : Sighters)
      seen += HasLineOfSight(*u, *obj);
    const auto t2 = clock_type::now();
    benchmark::DoNotOptimize(seen);
    t.Searches += Seconds(t0, t1);
    t.Sight += Seconds(t1, t2);
  }

  headless_world Headless{std::make_unique<unit_minds>()};
  unit_type *Type = nullptr;
  std::vector<unit_object *> Sides[3];
  std::size_t Next[3] = {};
  std::vector<unit_object *> Searchers;
  std::vector<std::pair<unit_object *, world_object *>> Sighters;
  object_array<world_object> Found;
};

step_times Result;
int Survivors[3] = {};

void BM_Battle(benchmark::State &state) {
  for (auto _ : state) {
    battle b;
    step_times t;
    while (!b.Over() && t.Steps < BATTLE_MaxSteps) {
      b.Command();
      b.NoteCallers();
      b.TimedStep(t);
      b.TimeCallers(t);
    }
    state.SetIterationTime(t.Step);
    Result = t;
    Survivors[1] = b.Alive(1);
    Survivors[2] = b.Alive(2);
  }
  state.counters["steps"] = Result.Steps;
  state.counters["steps/s"] = Result.Steps / Result.Step;
}
BENCHMARK(BM_Battle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Whether the timed step runs as world::Step: the same hash after the same
// steps of the same battle.
// (One after the other: both draw from the one random table.)
bool TimedStepIsTheWorlds() {
  uint64_t hashes[2];
  for (int timed = 0; timed < 2; ++timed) {
    battle b;
    step_times t;
    for (int i = 0; i < 600; ++i) {
      b.Command();
      if (timed)
        b.TimedStep(t);
      else
        b.W().Step(1);
    }
    hashes[timed] = b.W().StateHash();
  }
  return hashes[0] == hashes[1];
}

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  const bool same = TimedStepIsTheWorlds();
  benchmark::RunSpecifiedBenchmarks();
  const step_times &t = Result;
  if (t.Steps == 0) return 0;
  const double perSecond = t.Steps / t.Step;
  std::printf("\nThe timed step runs as the world's step: %s\n", same ? "yes" : "NO");
  std::printf("Battle of %d against %d: %d steps, survivors %d and %d\n", BATTLE_SideSize, BATTLE_SideSize,
              t.Steps, Survivors[1], Survivors[2]);
  std::printf("World steps per second: %.0f, %.1f x real time (%g), %.2f x the goal of %g\n", perSecond,
              perSecond / WORLD_StepsPerSecond, WORLD_StepsPerSecond, perSecond / (WORLD_StepsPerSecond * 10),
              WORLD_StepsPerSecond * 10);
  std::printf(
      "Share of the step: enemy searches %.1f %%, line of sight %.1f %%, path requests %.1f %%, the rest of "
      "the ticks %.1f %%\n",
      100 * t.Searches / t.Step, 100 * t.Sight / t.Step, 100 * t.Paths / t.Step,
      100 * (t.Ticks - t.Searches - t.Sight) / t.Step);
  benchmark::Shutdown();
  return 0;
}
