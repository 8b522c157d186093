#pragma once
// The small world of the particle fuzzer and its seed writer: a spark type
// (1, a particle of four directions with an animation) and a smoke type (2,
// an emitter of sparks). The fuzzed type joins them as type 3.
#include "world/particles/particle_type.h"
#include "world/world.h"

namespace fuzz_particles {

constexpr int32_t FUZZ_FuzzedType = 3;

inline void Populate(world &w) {
  particle_type spark;
  spark.TypeID = 1;
  spark.Flags = TF_Active;
  spark.SizeX = spark.SizeY = spark.SizeZ = fixed(2);
  spark.Directions = 4;
  spark.Anims.PushBack(anim_record(1, 0, 8, 1600));
  spark.GraphicsLoaded = 1;
  w.Types.Add(spark);
  emitter_type smoke;
  smoke.TypeID = 2;
  smoke.Flags = TF_Active;
  smoke.SizeX = smoke.SizeY = smoke.SizeZ = fixed(16);
  smoke.ParticleType = 1;
  smoke.Count = 6;
  smoke.OnTicks = 3;
  smoke.OffTicks = 1;
  smoke.LifeMin = 2;
  smoke.LifeMax = 9;
  smoke.SpeedMax = fixed(2);
  smoke.SpeedCone = fixed(40);
  smoke.EmitAxis.Set(fixed(0), fixed(0), fixed(1));
  smoke.AxisSpin.Set(fixed(1), fixed(0), fixed(0));
  smoke.GraphicsLoaded = 1;
  w.Types.Add(smoke);
}

} // namespace fuzz_particles
