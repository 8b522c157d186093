// Particles in a world of the standard size: world steps per second with
// 50 emitters keeping about 5,000 particles alive (each spawns one a step
// in on phases of 10 steps and off phases of 1, its particles living 100
// steps, rising in a cone, spinning and slowing down), beside real time (24
// steps a second) and the goal of ten times real time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench/ratio_reporter.h"
#include "engine/trig_tables.h"
#include "tools/level_builder/headless_world.h"
#include "world/particles/particle_object.h"
#include "world/particles/particle_type.h"

namespace {

constexpr int BENCH_Emitters = 50;

struct scene {
  scene() : Headless(3) {
    BuildTrigTables();
    world &w = *Headless.World;
    particle_type spark;
    spark.TypeID = 1;
    spark.SetName("spark");
    spark.Flags = TF_Active;
    spark.SizeX = spark.SizeY = spark.SizeZ = fixed(3);
    spark.Directions = 4;
    spark.Anims.PushBack(anim_record(1, 0, 16, 800));
    w.Types.Add(spark);
    emitter_type smoke;
    smoke.TypeID = 2;
    smoke.SetName("smoke");
    smoke.Flags = TF_Active;
    smoke.SizeX = smoke.SizeY = fixed(24);
    smoke.SizeZ = fixed(8);
    smoke.ParticleType = 1;
    smoke.Count = 11;
    smoke.OnTicks = 10;
    smoke.OffTicks = 1;
    smoke.LifeMin = smoke.LifeMax = 100;
    smoke.EmitAxis.Set(fixed(0), fixed(0), fixed(1));
    smoke.SpeedCone = fixed(30);
    smoke.SpeedMin = fixed::FromRaw(128);
    smoke.SpeedMax = fixed(1);
    smoke.AccelAxis.Set(fixed(1), fixed(0), fixed(0));
    smoke.AccelCone = fixed(10);
    smoke.AccelMin = fixed::FromRaw(1);
    smoke.AccelMax = fixed::FromRaw(4);
    smoke.AxisSpin.Set(fixed(0), fixed(0), fixed(1));
    smoke.Spin.Set(fixed(0), fixed(0), fixed(1));
    smoke.Damping = fixed::FromRaw(254);
    object_type &type = static_cast<object_type &>(*w.Types.Add(smoke));
    for (int i = 0; i < BENCH_Emitters; ++i)
      w.SpawnObject(type, fixed(-3000 + (i % 10) * 600), fixed(-3000 + (i / 10) * 1200), fixed(0));
    // Until the oldest particles die as fast as new ones come.
    for (int i = 0; i < 400; ++i)
      w.Step(1);
  }
  int Live() {
    int n = 0;
    world &w = *Headless.World;
    for (std::size_t i = 0; i < w.Objects.ActiveSlots(); ++i)
      if (world_object *o = w.Objects.ActiveSlot(i); o && !(o->Flags & OF_Removed)) ++n;
    return n;
  }
  headless_world Headless;
};

scene &Scene() {
  static scene s;
  return s;
}

void BM_LiveParticles(benchmark::State &state) {
  scene &s = Scene();
  for (auto _ : state)
    s.Headless.World->Step(1);
  state.counters["steps/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["live"] = double(s.Live());
}
BENCHMARK(BM_LiveParticles)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto it = reporter.Times.find("BM_LiveParticles");
  if (it != reporter.Times.end()) {
    const double perSecond = 1e3 / it->second; // the times are in ms
    std::printf(
        "\n%d objects (%d emitters and their particles): %.0f steps/s, %.1f x real time (%g), goal %g "
        "(%.1f x the goal)\n",
        Scene().Live(), BENCH_Emitters, perSecond, perSecond / WORLD_StepsPerSecond, WORLD_StepsPerSecond,
        WORLD_StepsPerSecond * 10, perSecond / (WORLD_StepsPerSecond * 10));
  }
  benchmark::Shutdown();
  return 0;
}
