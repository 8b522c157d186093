#include "world/particles/particle_object.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/random_table.h"
#include "engine/result.h"
#include "engine/trig_tables.h"
#include "world/world.h"

namespace {

// The world's arithmetic wraps in 32 bits; intermediate products are taken
// in 64 so that the wrap is the only effect of large values.
int32_t Wrap(int64_t v) {
  // Going through unsigned types drops the upper 32 bits without signed overflow: 2147483648
  // becomes -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// A floating value truncated toward zero, held within int32 (NaN gives 0).
int32_t Truncate(double v) {
  // NaN is the only value unequal to itself. It and the limits are tested first because casting a
  // double outside int32 is undefined.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Callers use the value in 256ths: 128 stands for one half.
int32_t NextRandom() {
  return GetRandom().Raw;
}

// (a, b) turned by the angle's table step: (C a - S b, S a + C b).
void Turn(fixed &a, fixed &b, fixed angle) {
  if (angle.Raw == 0) return;
  // The clamp keeps the table index within 0 to 255.
  const int i = std::clamp(angle.ToInt(), 0, 255);
  const int64_t c = CosineTable[i], s = SineTable[i];
  // Both results are computed before either is stored, since the second still needs the old a.
  const int32_t na = Wrap(((c * a.Raw) >> 8) - ((s * b.Raw) >> 8));
  const int32_t nb = Wrap(((s * a.Raw) >> 8) + ((c * b.Raw) >> 8));
  a = fixed::FromRaw(na);
  b = fixed::FromRaw(nb);
}

// Each component of a direction of length 256 times a magnitude.
point3d Scaled(const point3d &d, fixed magnitude) {
  // Directions hold 256 for 1.0, so the shift restores the scale: a component of 128 with a
  // magnitude of 512 gives 256.
  auto part = [&](fixed c) { return fixed::FromRaw(Wrap((int64_t(magnitude.Raw) * c.Raw) >> 8)); };
  return point3d(part(d.x), part(d.y), part(d.z));
}

// lo + r x (hi - lo) / 256 of a raw value r, the share shifted.
int32_t Between(int32_t lo, int32_t hi, int32_t r) {
  // With lo 100, hi 300 and r 128 this gives 100 + (128 x 200 >> 8) = 200. An r of 255 gives 299,
  // so hi itself is not reached by values below 256.
  return Wrap(int64_t(lo) + ((int64_t(r) * (int64_t(hi) - lo)) >> 8));
}

// The first record in list order whose range contains the frame: FirstFrame 10 with FrameCount 5
// covers 10 to 14. The end is computed in 64 bits so that it cannot overflow. Callers must handle
// null.
const anim_record *RecordHolding(const anim_list &anims, int32_t frame) {
  for (const anim_record &r : anims)
    if (r.FirstFrame <= frame && int64_t(frame) < int64_t(r.FirstFrame) + r.FrameCount) return &r;
  return nullptr;
}

// Keeps counts of 1 or less, 0 among them, away from the divisions in UpdateFrame.
bool UsesDirections(int32_t d) {
  return d > 1 && d <= ANIM_MaxDirections;
}

// A particle's motion after its life total (versions 2 and later), in
// record order.
template <typename P> auto MotionFields(P &p) {
  return record_fields(p.LifeLeft, p.Velocity, p.Acceleration, p.Damping);
}

} // namespace

// Each turn works on the result of the one before. Rotations about different axes do not commute,
// so another order would give another path.
void TurnBySpin(point3d &v, const point3d &spin) {
  Turn(v.y, v.z, spin.x);
  Turn(v.z, v.x, spin.y);
  Turn(v.x, v.y, spin.z);
}

// Builds an offset in the xz plane, rotates it about the normalised axis, adds the axis and scales
// the sum to length 256. Three values are drawn whatever the angle, so a cone of 0 degrees uses up
// as many as a wide one.
point3d RandomConeDirection(const point3d &axis, double halfAngleDegrees) {
  double ux = axis.x.Raw / 256.0, uy = axis.y.Raw / 256.0, uz = axis.z.Raw / 256.0;
  // A zero axis stays zero instead of being divided by 0; the result then comes from the offset
  // alone.
  if (double length = std::sqrt(ux * ux + uy * uy + uz * uz); length != 0) {
    ux /= length;
    uy /= length;
    uz /= length;
  }
  const int32_t r1 = NextRandom();
  const int32_t r2 = NextRandom();
  const int32_t r3 = NextRandom();
  // The first draw sets the offset's length: at 45 degrees a draw of 128 gives about 0.5.
  const double rho = std::tan(halfAngleDegrees * 0.017453292) * r1 / 256.0;
  // The factor is a 256th of a full turn in radians, so a draw of 64 is a quarter turn.
  const double theta = r2 * 0.024543693;
  const double vx = rho * std::cos(theta), vy = 0.0, vz = rho * std::sin(theta);
  // The rotation about u by r3 steps of a turn, as a unit quaternion.
  const double h = r3 * 360.0 / 256.0 * 0.008726646;
  // A quaternion takes half the rotation angle, which h already is: a draw of 64 means 90 degrees,
  // and h is 45 degrees in radians.
  const double qx = std::sin(h) * ux, qy = std::sin(h) * uy, qz = std::sin(h) * uz, qw = std::cos(h);
  const double m00 = 1 - 2 * (qy * qy + qz * qz), m01 = 2 * qx * qy - 2 * qz * qw,
               m02 = 2 * qx * qz + 2 * qy * qw;
  const double m10 = 2 * qx * qy + 2 * qz * qw, m11 = 1 - 2 * (qx * qx + qz * qz),
               m12 = 2 * qy * qz - 2 * qx * qw;
  const double m20 = 2 * qx * qz - 2 * qy * qw, m21 = 2 * qy * qz + 2 * qx * qw,
               m22 = 1 - 2 * (qx * qx + qy * qy);
  // The offset is multiplied in as a row vector; adding the axis afterwards makes the offset a
  // deviation from it.
  double wx = vx * m00 + vy * m10 + vz * m20 + ux;
  double wy = vx * m01 + vy * m11 + vz * m21 + uy;
  double wz = vx * m02 + vy * m12 + vz * m22 + uz;
  if (double length = std::sqrt(wx * wx + wy * wy + wz * wz); length != 0) {
    wx /= length;
    wy /= length;
    wz /= length;
  }
  return point3d(fixed::FromRaw(Truncate(256 * wx)), fixed::FromRaw(Truncate(256 * wy)),
                 fixed::FromRaw(Truncate(256 * wz)));
}

world *particle_object::Host() const {
  return World ? World->Level() : nullptr;
}

// A type without animations leaves frame and life at 0. Otherwise a random animation is chosen and
// the life follows from its speed: a speed of 256 gives 6553600 / 256 / 256 = 100 steps.
int particle_object::Init(object_type *type, fixed x, fixed y, fixed z, object_world *in) {
  if (int r = world_object::Init(type, x, y, z, in)) return r;
  LifeTotal = LifeLeft = 0;
  const std::size_t count = Type->Anims.Size();
  if (count == 0) return RES_Ok;
  // Scales the draw to an index. With 3 animations, draws 0 to 85 choose the first, 86 to 170 the
  // second and 171 to 255 the third.
  std::size_t index = std::size_t((int64_t(NextRandom()) * int64_t(count)) >> 8);
  auto it = Type->Anims.Begin();
  while (index-- > 0)
    ++it;
  const anim_record &chosen = *it;
  Frame = chosen.FirstFrame;
  // One run through the animation; a speed of 0 (refused in records) gives
  // no life.
  if (chosen.Speed != 0) LifeTotal = LifeLeft = (6553600 / chosen.Speed) / 256;
  return RES_Ok;
}

// Sets the life from the animation that holds the current frame, counting the type's directions
// in. Speed 512 with 4 directions gives 8 per step and a life of 100 / 8, truncated to 12. Without
// a matching record or with a product of 0 the life stays as it was.
void particle_object::LifeFromAnimation() {
  if (!Type) return;
  const anim_record *r = RecordHolding(Type->Anims, Frame);
  if (!r) return;
  const double perStep = double(r->Speed) * ParticleType()->Directions / 256.0;
  if (perStep == 0) return;
  LifeTotal = LifeLeft = Truncate(100.0 / perStep);
}

void particle_object::UpdateFrame(const particle_type &type) {
  // The animation is found again from the frame held now, so Frame must lie inside one of the
  // type's records or it stops changing.
  const anim_record *r = RecordHolding(type.Anims, Frame);
  if (!r) return;
  double f = 0;
  // The share of life already used: 0 at the start, and also when LifeTotal is 0, which avoids the
  // division.
  if (LifeTotal != 0) f = std::clamp(1.0 - double(LifeLeft) / double(LifeTotal), 0.0, 1.0);
  const int32_t d = type.Directions;
  int64_t frame;
  if (UsesDirections(d)) {
    const int32_t a =
        Truncate(std::atan2(Velocity.y.Raw / 256.0, Velocity.x.Raw / 256.0) * -40.74366429772945);
    // Adding 128 / d, half a sector, rounds to the nearest direction. With 8 directions and a
    // velocity along positive x, a is 0 and (16 + 96) / 32 gives direction 3. A velocity of zero
    // gives the same, as atan2 answers 0 for it.
    const int32_t dir = ((128 / d - a + 96) & 255) / (256 / d);
    const int32_t perDir = r->FrameCount / d;
    frame = int64_t(dir) * perDir + Truncate(f * (perDir - 1.0)) + r->FirstFrame;
  } else {
    // With 10 frames and half the life used, 0.5 x 9 truncates to 4, the fifth frame of the
    // record.
    frame = int64_t(Truncate(f * (double(r->FrameCount) - 1.0))) + r->FirstFrame;
  }
  Frame = Wrap(frame);
}

void particle_object::Step() {
  world *host = Host();
  if (!host) return;
  const particle_type &type = *ParticleType();
  // Runs before the velocity changes, so the frame shows the direction the particle had at the end
  // of its last step.
  UpdateFrame(type);
  const bool moving = !(type.ParticleFlags & PF_Static);
  if (moving) {
    // The order matters: the old velocity is turned, then accelerated, and damping acts on the
    // sum. A component of 256 with acceleration 64 and damping 128 becomes 320 x 128 >> 8 = 160.
    TurnBySpin(Velocity, Spin);
    Velocity.x += Acceleration.x;
    Velocity.y += Acceleration.y;
    Velocity.z += Acceleration.z;
    auto damp = [&](fixed &c) { c = fixed::FromRaw(Wrap((int64_t(c.Raw) * Damping.Raw) >> 8)); };
    damp(Velocity.x);
    damp(Velocity.y);
    damp(Velocity.z);
  }
  // The bounds are compared without wrapping.
  const int64_t nx = int64_t(X.Raw) + Velocity.x.Raw, ny = int64_t(Y.Raw) + Velocity.y.Raw,
                nz = int64_t(Z.Raw) + Velocity.z.Raw;
  const box3d &b = host->Bounds;
  if (nx + SizeX.Raw > b.x1.Raw || ny + SizeY.Raw > b.y1.Raw || nz + SizeZ.Raw > b.z1.Raw || nx < b.x0.Raw ||
      ny < b.y0.Raw || nz < 0) {
    // The object table keeps a removed object in its slot until the purge, so it can still play
    // its end sound here. The return keeps it from being moved in the grid afterwards.
    host->RemoveObject(*this);
    PlaySound(SOUND_CategoryParticleEnd);
    return;
  }
  if (moving)
    host->Grid.Move(*this, fixed::FromRaw(int32_t(nx)), fixed::FromRaw(int32_t(ny)),
                    fixed::FromRaw(int32_t(nz)));
  LifeLeft = Wrap(int64_t(LifeLeft) - 1);
  // Only exactly 0 ends the life. A particle that started with 0 is at -1 by now and lives on
  // until it leaves the bounds.
  if (LifeLeft == 0) {
    PlaySound(SOUND_CategoryParticleEnd);
    host->RemoveObject(*this);
  }
}

int particle_object::Write(file_stream &f) const {
  if (!WriteI32(f, 4) || world_object::Write(f) != RES_Ok || !WriteFields(f, record_fields(LifeTotal)) ||
      !WriteFields(f, MotionFields(*this)) || !WriteFields(f, record_fields(Spin)))
    return RES_Fail;
  return RES_Ok;
}

int particle_object::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadVersionBetween(f, version, 1, 4, "particle_object::Read")) return r;
  if (world_object::Read(f) != RES_Ok) return RES_Fail;
  LifeTotal = 0;
  if (version >= 2 && !ReadFields(f, record_fields(LifeTotal))) return RES_Fail;
  if (!ReadFields(f, MotionFields(*this))) return RES_Fail;
  Spin = point3d();
  // Version 3 has a point more that nothing reads.
  point3d dropped;
  if (version == 3 && !ReadFields(f, record_fields(dropped))) return RES_Fail;
  if (version >= 3 && !ReadFields(f, record_fields(Spin))) return RES_Fail;
  return RES_Ok;
}

// The particle set-up must come first, because it writes a life from the animation into LifeLeft
// that the emitter type's own life then replaces. LifeTotal keeps the animation's value.
int emitter_object::Init(object_type *type, fixed x, fixed y, fixed z, object_world *in) {
  if (int r = particle_object::Init(type, x, y, z, in)) return r;
  const emitter_type &t = *EmitterType();
  PhaseCounter = t.OnTicks;
  LifeLeft = t.Life;
  Spawned = 0;
  PhaseOn = 1;
  Axis = t.EmitAxis;
  return RES_Ok;
}

void emitter_object::EmitterStep() {
  world *host = Host();
  if (!host) return;
  const emitter_type &t = *EmitterType();
  if (PhaseCounter == 0) {
    Spawned = 0;
    if (PhaseOn == 0) {
      PhaseOn = 1;
      PhaseCounter = t.OnTicks;
    } else {
      PhaseOn = 0;
      PhaseCounter = t.OffTicks;
    }
  }
  PhaseCounter = Wrap(int64_t(PhaseCounter) - 1);
  if (PhaseOn != 1) return;
  if (t.OnTicks != 0) {
    // The particles due after this many steps of the phase, exactly, and
    // never more than one phase's count (a counter read below 0 would ask
    // for ever more).
    const int64_t done = int64_t(t.OnTicks) - PhaseCounter;
    const int64_t target = std::min<int64_t>(int64_t(t.Count) * done / t.OnTicks, t.Count);
    object_type *particles = host->FindType(t.ParticleType);
    // Only particle types make objects that take a life and a motion.
    if (particles && As<particle_type>(particles))
      while (Spawned < target) {
        SpawnParticle(*host, t, *particles);
        ++Spawned;
      }
  }
  TurnBySpin(Axis, t.AxisSpin);
}

void emitter_object::SpawnParticle(world &host, const emitter_type &t, object_type &particles) {
  auto share = [](fixed size) { return fixed::FromRaw(Wrap((int64_t(NextRandom()) * size.Raw) >> 8)); };
  const fixed x = X + share(SizeX) - particles.SizeX / 2;
  const fixed y = Y + share(SizeY) - particles.SizeY / 2;
  const fixed z = Z + share(SizeZ);
  particle_object *p = As<particle_object>(host.SpawnObject(particles, x, y, z));
  if (!p) return;
  p->LifeTotal = p->LifeLeft =
      Wrap(int64_t(t.LifeMin) + (int64_t(NextRandom()) * (int64_t(t.LifeMax) - t.LifeMin)) / 256);
  p->Damping = t.Damping;
  point3d d;
  if (t.Radial) {
    const double dx = (int64_t(p->X.Raw) + p->SizeX.Raw / 2) - (int64_t(X.Raw) + t.SizeX.Raw / 2);
    const double dy = (int64_t(p->Y.Raw) + p->SizeY.Raw / 2) - (int64_t(Y.Raw) + t.SizeY.Raw / 2);
    const double dz = (int64_t(p->Z.Raw) + p->SizeZ.Raw / 2) - (int64_t(Z.Raw) + t.SizeZ.Raw / 2);
    if (double length = std::sqrt(dx * dx + dy * dy + dz * dz); length != 0)
      d.Set(fixed::FromRaw(Truncate(256 * dx / length)), fixed::FromRaw(Truncate(256 * dy / length)),
            fixed::FromRaw(Truncate(256 * dz / length)));
  } else {
    d = RandomConeDirection(Axis, t.SpeedCone.Raw / 256.0);
  }
  const fixed speed = fixed::FromRaw(Between(t.SpeedMin.Raw, t.SpeedMax.Raw, NextRandom()));
  p->Velocity = Scaled(d, speed);
  const point3d a = RandomConeDirection(t.AccelAxis, t.AccelCone.Raw / 256.0);
  const fixed magnitude = fixed::FromRaw(Between(t.AccelMin.Raw, t.AccelMax.Raw, NextRandom()));
  p->Acceleration = Scaled(a, magnitude);
  p->Spin = t.Spin;
}

int emitter_object::Write(file_stream &f) const {
  if (!WriteI32(f, 4) || particle_object::Write(f) != RES_Ok ||
      !WriteFields(f, record_fields(PhaseCounter, PhaseOn, Spawned, Axis)))
    return RES_Fail;
  return RES_Ok;
}

int emitter_object::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadVersionBetween(f, version, 1, 4, "emitter_object::Read")) return r;
  if (particle_object::Read(f) != RES_Ok || !ReadFields(f, record_fields(PhaseCounter))) return RES_Fail;
  PhaseOn = 0;
  Spawned = 0;
  Axis = point3d();
  // Each version adds a field.
  if (version >= 2 && !ReadFields(f, record_fields(PhaseOn))) return RES_Fail;
  if (version >= 3 && !ReadFields(f, record_fields(Spawned))) return RES_Fail;
  if (version >= 4 && !ReadFields(f, record_fields(Axis))) return RES_Fail;
  if (Spawned < 0) {
    LogPrint(LOG_Error, "emitter_object::Read : emitter %d has spawned %d particles", ID, Spawned);
    return RES_Fail;
  }
  return RES_Ok;
}
