#pragma once
// Particle and emitter types with every field set, for the particle tests
// and the seeds of the record fuzzers.
#include <cstdint>

#include "tests/world/sample_types.h"
#include "world/particles/particle_type.h"

namespace particle_fixtures {

// The sample object type's fields (every animation given a speed, which a
// particle's life needs), eight directions and both flags.
inline void FillParticleType(particle_type &t, int32_t typeId = 51) {
  world_fixtures::FillType(t, typeId);
  for (anim_record &r : t.Anims)
    if (r.Speed == 0) r.Speed = 640;
  t.Directions = 8;
  t.ParticleFlags = PF_Static | PF_LifeFromAnimation;
}

// Every emitter field a value of its own.
inline void FillEmitterType(emitter_type &t, int32_t typeId = 52, int32_t particleType = 51) {
  FillParticleType(t, typeId);
  t.ParticleFlags = 0;
  t.Life = 300;
  t.ParticleType = particleType;
  t.Count = 12;
  t.OffTicks = 7;
  t.OnTicks = 5;
  t.AccelAxis.Set(fixed(0), fixed(0), fixed(-1));
  t.AccelMin = fixed::FromRaw(3);
  t.AccelMax = fixed::FromRaw(9);
  t.AccelCone = fixed(10);
  t.EmitAxis.Set(fixed(0), fixed(1), fixed(1));
  t.SpeedMin = fixed(1);
  t.SpeedMax = fixed(4);
  t.SpeedCone = fixed(30);
  t.AxisSpin.Set(fixed(2), fixed(0), fixed(3));
  t.Damping = fixed::FromRaw(250);
  t.LifeMin = 10;
  t.LifeMax = 40;
  t.Radial = 1;
  t.Spin.Set(fixed(0), fixed(0), fixed(5));
}

} // namespace particle_fixtures
