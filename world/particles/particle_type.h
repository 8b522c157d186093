#pragma once
// Particles and emitters: smoke, flashes, sparks, debris and explosions.
// A particle is a short-lived object that moves by its own velocity,
// acceleration, damping and spin, runs once through its animation over its
// life and removes itself when the life runs out or it leaves the world. An
// emitter is a particle that also spawns particles of another type in on
// and off phases. Their types tick them (they need TF_Active to be ticked);
// the objects are in particle_object.h.
//
// Records (little-endian):
//   particle_type  u32 version 1, the object_type record, i32 Directions,
//                  i32 ParticleFlags
//   emitter_type   u32 version 3, the particle_type record, i32 Life,
//                  ParticleType, Count, OffTicks, OnTicks, AccelAxis (3),
//                  AccelMin, AccelMax, AccelCone, EmitAxis (3), SpeedMin,
//                  SpeedMax, SpeedCone, LifeMin, LifeMax, u8 Radial, i32
//                  Damping, AxisSpin (3), Spin (3). Also read: version 2
//                  without Spin (0); version 1 also without OnTicks (0),
//                  which goes from OffTicks straight to AccelAxis.
//
// The life of a particle is one run through an animation, and a frame
// follows one of Directions blocks: a type is refused when one of its
// animations has a Speed of 0 or its Directions lie outside 1 to
// ANIM_MaxDirections.
#include <cstdint>

#include "engine/fixed.h"
#include "world/types/object_type.h"

enum : int32_t {
  // No motion: velocity, acceleration, spin and damping are not applied.
  PF_Static = 0x1,
  // A projectile that spawns the particle gives it the life of its
  // animation (particle_object::LifeFromAnimation).
  PF_LifeFromAnimation = 0x2,
};

// Most particles an emitter type may spawn over one on phase.
constexpr int32_t PARTICLE_MaxCount = 1 << 16;

class particle_type : public family_kind<particle_type, KIND_Particle, object_type> {
public:
  static bool HoldsKind(int32_t kind) { return kind == KIND_Particle || kind == KIND_Emitter; }

  int Write(file_stream &f) const override;
  // RES_Ok; RES_Version for another version; RES_Fail for a short record, a
  // failing object_type record, an animation of speed 0 or Directions outside
  // 1..ANIM_MaxDirections. Fields read before a failure stay.
  int Read(file_stream &f) override;
  // EV_Tick of a particle of this type runs its step; always 0.
  int Work(event_arg subject, int event, event_arg a, event_arg b) override;

  // Facing directions of the frames; above 1 a frame follows the direction
  // of the velocity.
  int32_t Directions = 1;
  // PF_ bits.
  int32_t ParticleFlags = 0;
};

class emitter_type : public family_kind<emitter_type, KIND_Emitter, particle_type> {
public:
  int Write(file_stream &f) const override;
  // RES_Ok; RES_Version for another version; RES_Fail for a short record, a
  // failing particle record or a Count outside 0..PARTICLE_MaxCount. Fields
  // read before a failure stay.
  int Read(file_stream &f) override;
  // EV_Tick of an emitter of this type: the emitter's step, then the
  // particle step on the emitter itself; always 0.
  int Work(event_arg subject, int event, event_arg a, event_arg b) override;

  // Steps an emitter object lives; 0 until it leaves the world.
  int32_t Life = 0;
  // Type id of the particles it spawns.
  int32_t ParticleType = -1;
  // Particles spread over one on phase.
  int32_t Count = 0;
  int32_t OffTicks = 0;
  int32_t OnTicks = 0;
  // The particles' acceleration: a direction within AccelCone degrees
  // (fixed) of AccelAxis and a magnitude from AccelMin to AccelMax.
  point3d AccelAxis;
  fixed AccelMin, AccelMax;
  fixed AccelCone;
  // The velocity cone's first axis (each emitter object turns its own copy
  // by AxisSpin per step of an on phase) and the speed range.
  point3d EmitAxis;
  fixed SpeedMin, SpeedMax;
  fixed SpeedCone;
  point3d AxisSpin;
  // Given to each particle.
  fixed Damping = fixed(1);
  int32_t LifeMin = 0, LifeMax = 0;
  // Nonzero: particles fly away from the emitter's centre.
  uint8_t Radial = 0;
  point3d Spin;
};
