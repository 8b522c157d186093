// The flight: what a projectile type does with each of its objects every
// world step (EV_Tick): aimed shots fly straight at their aim point,
// ballistic shells fall until they leave the world, mines wait for an
// enemy to come near.
#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/counters.h"
#include "world/combat/combat_rules.h"
#include "world/particles/particle_object.h"
#include "world/weapons/ammo_type.h"
#include "world/weapons/projectile_object.h"
#include "world/weapons/weapon_type.h"
#include "world/world.h"

namespace {

// Mines look for enemies on every step of their life that is a multiple
// of this.
constexpr int32_t FLIGHT_MineCadence = 16;
// An aimed projectile arrives within this many pixels of its aim point.
constexpr double FLIGHT_ArrivalPixels = 16;
// What a lobbed projectile's vertical speed loses per step, in pixels.
constexpr float FLIGHT_Gravity = 0.98f;
// Trail particles wider than this (pixels) are left every other step.
constexpr int32_t FLIGHT_WideTrail = 32;
// The life of a trail particle that does not take its animation's.
constexpr int32_t FLIGHT_TrailLife = 10;
// Subclass of infantry that a mine it can see does not go off for.
constexpr uint32_t FLIGHT_MineWiseInfantry = 8;

// Mines look for enemies from the ground up to this height (pixels).
constexpr int32_t FLIGHT_MineHeight = 16;

struct centre {
  int64_t X, Y, Z;
};
centre CentreOf(const world_object &o) {
  return {int64_t(o.X.Raw) + (o.SizeX.Raw >> 1), int64_t(o.Y.Raw) + (o.SizeY.Raw >> 1),
          int64_t(o.Z.Raw) + (o.SizeZ.Raw >> 1)};
}

class flight {
public:
  flight(world &host, projectile_type &type, projectile_object &p)
      : Host(host), Type(type), P(p), Weapon(As<weapon_type>(host.FindType(p.WeaponID))) {}

  // One step; false when the projectile ended.
  bool Step(uint32_t kind) {
    P.Ticks = WrappedIncrement(P.Ticks);
    if (kind == FLIGHT_Mine) return MineStep();
    if (kind == FLIGHT_Aimed && P.TargetID != 0 && !Host.Objects.GetObject(P.TargetID)) {
      // Its target is gone: the projectile vanishes without a trace.
      Host.RemoveObject(P);
      return false;
    }
    if (P.ShooterID != 0 && !Host.Objects.GetObject(P.ShooterID)) P.ShooterID = 0;
    if (kind == FLIGHT_Aimed) {
      AimedFrame();
      if (Arrived()) {
        Arrive();
        return false;
      }
    } else {
      ShellFrame();
    }
    Trail();
    return Move(kind);
  }

private:
  world_object *Shooter() { return Host.Objects.GetObject(P.ShooterID); }

  // The blast at the projectile's centre, on the ground.
  void Blast(int first, world_object *source) {
    const centre c = CentreOf(P);
    const shot_damage d = Type.Damage(first);
    ApplyAreaDamage(Host, HeldFixed(c.X), HeldFixed(c.Y), fixed(0), Type.Radius(), source, d.First, d.Second,
                    d.Third);
  }

  // The frame of an aimed projectile: its animation's block of the
  // direction it flies in, at its progress.
  void AimedFrame() {
    const anim_record *r = Type.FindAnimRecord(1);
    if (!r) return;
    Advance(*r);
    const int32_t n = Type.DamageBlock[DAMAGE_Directions];
    if (n < 1 || n > ANIM_MaxDirections) return;
    double u[3] = {double(Truncated(256.0 * double(P.VelX))), double(Truncated(256.0 * double(P.VelY))),
                   double(Truncated(256.0 * double(P.VelZ)))};
    const double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    if (length != 0)
      for (double &c : u)
        c = std::trunc(c * 256 / length);
    const int32_t t = int32_t(uint8_t(Truncated(std::atan2(u[0] / 256, u[1] / 256) * 40.7437)));
    const int32_t dir = ((128 / n - t - 96) & 255) / (256 / n);
    const int64_t block = int64_t(uint32_t(r->FrameCount) / uint32_t(n));
    SetFrame(int64_t(r->FirstFrame) + block * dir + (block - 1) * P.Progress / ANIM_Cycle);
  }

  void ShellFrame() {
    const anim_record *r = Type.FindAnimRecord(1);
    if (!r) return;
    Advance(*r);
    SetFrame(int64_t(r->FirstFrame) + (int64_t(r->FrameCount) - 1) * P.Progress / ANIM_Cycle);
  }

  void Advance(const anim_record &r) {
    const int64_t progress = int64_t(P.Progress) + r.Speed;
    P.Progress = progress > ANIM_Cycle ? 0 : int32_t(std::max<int64_t>(progress, INT32_MIN));
  }

  void SetFrame(int64_t frame) { P.Frame = int32_t(uint32_t(uint64_t(frame))); }

  // Whether the projectile's centre lies within the arrival distance of
  // its aim point.
  bool Arrived() const {
    const centre c = CentreOf(P);
    const double dx = double(c.X) - double(P.AimX) * 256, dy = double(c.Y) - double(P.AimY) * 256,
                 dz = double(c.Z) - double(P.AimZ) * 256;
    return std::sqrt(dx * dx + dy * dy + dz * dz) < FLIGHT_ArrivalPixels * 256;
  }

  // Where a step (dx, dy, dz) from the position takes an aimed projectile:
  // its end, unless it passes its aim point within the arrival distance
  // and ends beyond it; then the point of the step nearest the aim point,
  // so that a fast projectile cannot fly past its aim point for ever.
  void StepEnd(int64_t &x, int64_t &y, int64_t &z, const int64_t (&d)[3]) const {
    const centre c = CentreOf(P);
    const double from[3] = {double(c.X), double(c.Y), double(c.Z)};
    const double aim[3] = {double(P.AimX) * 256, double(P.AimY) * 256, double(P.AimZ) * 256};
    double along = 0, squared = 0;
    for (int i = 0; i < 3; ++i) {
      along += (aim[i] - from[i]) * double(d[i]);
      squared += double(d[i]) * double(d[i]);
    }
    if (!(squared > 0) || !(along > 0) || !(along < squared)) return;
    const double t = along / squared;
    double nearest = 0, end = 0;
    for (int i = 0; i < 3; ++i) {
      const double n = from[i] + t * double(d[i]) - aim[i], e = from[i] + double(d[i]) - aim[i];
      nearest += n * n;
      end += e * e;
    }
    const double reach = FLIGHT_ArrivalPixels * 256 * FLIGHT_ArrivalPixels * 256;
    if (!(nearest < reach) || end < reach) return;
    x = int64_t(P.X.Raw) + Truncated(t * double(d[0]));
    y = int64_t(P.Y.Raw) + Truncated(t * double(d[1]));
    z = int64_t(P.Z.Raw) + Truncated(t * double(d[2]));
  }

  void Arrive() {
    const shot_damage d = Type.Damage(DAMAGE_Parts);
    if (Type.DamageBlock[DAMAGE_Radius] > 8) {
      Blast(DAMAGE_Parts, Shooter());
      // A target of the shooter's own side takes the hit a second time.
      world_object *target = Host.Objects.GetObject(P.TargetID);
      world_object *shooter = Shooter();
      if (target && shooter && target->Side == shooter->Side) {
        ApplyDamage(target, shooter, d.First, d.Second, d.Third);
        target->PlaySound(SOUND_CategoryHit);
      }
    } else if (world_object *target = Host.Objects.GetObject(P.TargetID)) {
      ApplyDamage(target, Shooter(), d.First, d.Second, d.Third);
      target->PlaySound(SOUND_CategoryHit);
    }
    End();
  }

  void Trail() {
    if (!Weapon) return;
    particle_type *trail = As<particle_type>(Host.FindType(Weapon->TrailType));
    if (!trail) return;
    const sprite *first = trail->FrameSprite(0);
    if (first && first->Width > FLIGHT_WideTrail && P.Ticks % 2 != 0) return;
    particle_object *made = SpawnCentred(*trail);
    if (!made) return;
    if (trail->ParticleFlags & PF_LifeFromAnimation)
      made->LifeFromAnimation();
    else
      made->LifeTotal = made->LifeLeft = FLIGHT_TrailLife;
  }

  // A particle of the type with its box centred on the projectile's.
  particle_object *SpawnCentred(particle_type &type) {
    const centre c = CentreOf(P);
    return As<particle_object>(Host.SpawnObject(type, HeldFixed(c.X - (type.SizeX.Raw >> 1)),
                                                HeldFixed(c.Y - (type.SizeY.Raw >> 1)),
                                                HeldFixed(c.Z - (type.SizeZ.Raw >> 1))));
  }

  // A velocity component as the step it makes in fixed units; steps longer
  // than any world are held at a length that still leaves it, so that
  // positions plus steps cannot overflow.
  static int64_t StepOf(float v) {
    constexpr int64_t FLIGHT_Longest = int64_t(1) << 40;
    return std::clamp<int64_t>(Truncated(256.0 * double(v)), -FLIGHT_Longest, FLIGHT_Longest);
  }

  bool Inside(int64_t x, int64_t y, int64_t z) const {
    const box3d &b = Host.Bounds;
    return x >= b.x0.Raw && y >= b.y0.Raw && z >= 0 && x + P.SizeX.Raw <= b.x1.Raw &&
           y + P.SizeY.Raw <= b.y1.Raw && z + P.SizeZ.Raw <= b.z1.Raw;
  }

  // The move by the velocity (a lobbed shot's falling faster each step):
  // into the new place when its box lies inside the world (from z = 0 up),
  // else the blast and the end.
  bool Move(uint32_t kind) {
    const int64_t d[3] = {StepOf(P.VelX), StepOf(P.VelY), StepOf(P.VelZ)};
    int64_t x = int64_t(P.X.Raw) + d[0], y = int64_t(P.Y.Raw) + d[1], z = int64_t(P.Z.Raw) + d[2];
    if (kind == FLIGHT_Aimed) StepEnd(x, y, z, d);
    if (Weapon && Weapon->Mode == WEAPON_Lobbed) P.VelZ -= FLIGHT_Gravity;
    if (Inside(x, y, z)) {
      Host.Grid.Move(P, fixed::FromRaw(int32_t(x)), fixed::FromRaw(int32_t(y)), fixed::FromRaw(int32_t(z)));
      return true;
    }
    Blast(kind == FLIGHT_Ballistic ? DAMAGE_ShellParts : DAMAGE_Parts, Shooter());
    End();
    return false;
  }

  void End() {
    if (Weapon)
      if (particle_type *impact = As<particle_type>(Host.FindType(Weapon->ImpactEffectType)))
        if (particle_object *made = SpawnCentred(*impact)) made->LifeFromAnimation();
    Host.RemoveObject(P);
    P.PlaySound(SOUND_CategoryEnd);
  }

  // A mine looks around its corner point near the ground every 16 steps;
  // infantry that can see it (subclass 8 while it is not hidden) step
  // around it, any other enemy sets it off.
  bool MineStep() {
    if (P.Ticks % FLIGHT_MineCadence != 0) return true;
    const int64_t r = WholeToFixed(Type.DamageBlock[DAMAGE_TriggerReach]);
    const box3d around(HeldFixed(P.X.Raw - r), HeldFixed(P.Y.Raw - r), fixed(0), HeldFixed(P.X.Raw + r),
                       HeldFixed(P.Y.Raw + r), fixed(FLIGHT_MineHeight));
    search_lists::lease found(Host.Searches);
    if (!found.List) return true;
    FindEnemiesInBox(P, *found.List, around);
    bool setOff = false;
    for (world_object *o : *found.List)
      if ((P.Flags & OF_Hidden) || !SeesMines(*o)) setOff = true;
    if (!setOff) return true;
    if (particle_type *blast = As<particle_type>(Host.FindType(Type.DamageBlock[DAMAGE_ExplosionType])))
      SpawnCentred(*blast);
    Blast(DAMAGE_Parts, &P);
    Host.RemoveObject(P);
    P.PlaySound(SOUND_CategoryEnd);
    return false;
  }

  static bool SeesMines(const world_object &o) {
    const uint32_t flags = o.Type ? o.Type->Flags : 0;
    return Class(flags) == CLASS_Infantry && Subclass(flags) == FLIGHT_MineWiseInfantry;
  }

  world &Host;
  projectile_type &Type;
  projectile_object &P;
  weapon_type *Weapon;
};

} // namespace

int projectile_type::Work(event_arg subject, int event, event_arg a, event_arg b) {
  if (event == EV_Tick) {
    projectile_object *p = As<projectile_object>(EventPointer<world_object>(subject));
    world *host = p && p->World ? p->World->Level() : nullptr;
    const uint32_t kind = Flight();
    if (host && kind && !(p->Flags & OF_Removed) && !flight(*host, *this, *p).Step(kind)) return 0;
  }
  return object_type::Work(subject, event, a, b);
}
