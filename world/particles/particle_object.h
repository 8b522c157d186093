#pragma once
// Particle and emitter objects (their types are in particle_type.h).
//
// A particle's step, run by its type on EV_Tick:
//   1. frame: within the animation whose frames hold the current one, the
//      frame of the part of the life spent (with Directions above 1, in the
//      block of the velocity's direction);
//   2. motion, unless the type is static: the velocity turns by Spin (about
//      x, then y, then z), takes the acceleration and is damped;
//   3. when the box at the new position leaves the world (or falls below
//      z = 0) the particle is removed and plays its end sound; else it
//      moves there (unless static);
//   4. the life counts down; at exactly 0 it plays its end sound and is
//      removed. A life of 0 or less at the start never reaches 0: such a
//      particle lives until it leaves the world.
// An emitter's step comes before its particle step: the phase switches
// when its counter ran out, and during an on phase the particles due so far
// (Count spread evenly over OnTicks steps, never more than Count) are
// spawned in the emitter's box and its axis turns by AxisSpin.
//
// Angles of spin are fixed values whose whole part is a step of the
// 256-entry sine and cosine tables; whole parts outside 0 to 255 are held at
// the nearer end.
//
// Records (little-endian):
//   particle_object  u32 version 4, the world_object record, i32 LifeTotal,
//                    LifeLeft, Velocity (3), Acceleration (3), Damping,
//                    Spin (3). Also read: version 3 with three more i32
//                    before Spin (dropped); version 2 without Spin (0);
//                    version 1 also without LifeTotal (0).
//   emitter_object   u32 version 4, the particle_object record, i32
//                    PhaseCounter, u8 PhaseOn, i32 Spawned, Axis (3). Also
//                    read: version 3 without Axis (0); version 2 also
//                    without Spawned (0); version 1 also without PhaseOn
//                    (0).
#include <cstdint>

#include "engine/fixed.h"
#include "world/objects/world_object.h"
#include "world/particles/particle_type.h"

class world;

// The sound a particle plays when its life ends or it leaves the world.
constexpr int SOUND_CategoryParticleEnd = 3;

class particle_object : public family_kind<particle_object, KIND_Particle, world_object> {
public:
  static bool HoldsKind(int32_t kind) { return kind == KIND_Particle || kind == KIND_Emitter; }

  // A new particle: the world object's fields and no life; when the type has
  // animations, one of them chosen at random gives the first frame and the life
  // (one run through it). The motion keeps its values. RES_Ok; RES_Fail for a
  // type of another class.
  int Init(object_type *type, fixed x, fixed y, fixed z, object_world *world) override;
  int Write(file_stream &f) const override;
  // World must be set first. RES_Ok; RES_Version for another version; RES_Fail
  // for a short record or a failing world object record. Fields read before a
  // failure stay.
  int Read(file_stream &f) override;

  // The life of one run through the animation that holds the current
  // frame, at the type's Directions; nothing when no animation holds it.
  void LifeFromAnimation();
  // The particle step (above); nothing outside a world.
  void Step();

  particle_type *ParticleType() const { return static_cast<particle_type *>(Type); }
  world *Host() const;

  int32_t LifeTotal = 0;
  int32_t LifeLeft = 0;
  // Added to the position each step (1/256 px).
  point3d Velocity;
  // Added to the velocity each step.
  point3d Acceleration;
  // Factor of the velocity each step (1.0: none).
  fixed Damping = fixed(1);
  // Turn of the velocity each step about x, y and z.
  point3d Spin;

private:
  void UpdateFrame(const particle_type &type);
};

class emitter_object : public family_kind<emitter_object, KIND_Emitter, particle_object> {
public:
  // A new emitter: the particle's fields, then the type's life, an on
  // phase of the type's OnTicks and the type's EmitAxis.
  int Init(object_type *type, fixed x, fixed y, fixed z, object_world *world) override;
  int Write(file_stream &f) const override;
  // As the particle's, and RES_Fail for a negative Spawned.
  int Read(file_stream &f) override;

  // The emitter's step (before its particle step); nothing outside a world.
  void EmitterStep();

  emitter_type *EmitterType() const { return static_cast<emitter_type *>(Type); }

  // Steps left in the current phase.
  int32_t PhaseCounter = 1;
  uint8_t PhaseOn = 1;
  // Particles spawned in the current on phase.
  int32_t Spawned = 0;
  // The velocity cone's axis now.
  point3d Axis;

private:
  // One particle of the type in the emitter's box, given its life,
  // damping, velocity, acceleration and spin.
  void SpawnParticle(world &host, const emitter_type &type, object_type &particles);
};

// A vector turned by three angles, about x, then y, then z (zero angles
// skipped), in table steps with every product shifted right by 8.
void TurnBySpin(point3d &v, const point3d &spin);
// A direction of length 256 within halfAngleDegrees of the axis (any when
// the axis has no length), from three values of the random table.
point3d RandomConeDirection(const point3d &axis, double halfAngleDegrees);
