// The shot: what a weapon type does when a unit's fire action reaches its
// fire moment (EV_Fire with the shooting unit and the target).
#include <cmath>
#include <numbers>

#include "engine/random_table.h"
#include "engine/trig_tables.h"
#include "world/combat/combat_rules.h"
#include "world/particles/particle_object.h"
#include "world/units/unit_object.h"
#include "world/weapons/ammo_type.h"
#include "world/weapons/projectile_object.h"
#include "world/weapons/weapon_type.h"
#include "world/world.h"

namespace {

fixed Half(fixed size) {
  return fixed::FromRaw(size.Raw >> 1);
}

// The facing brought to the nearest of the directions that the shooter's
// firing animation draws (8 when it has no directional one).
int32_t DrawnFacing(const unit_object &shooter) {
  const anim_record *r = shooter.Type->FindAnimRecord(shooter.Lying ? UA_FireLying : UA_Fire);
  int32_t n = 8;
  if (r && r->GetKind() == ANIM_Directional) n = static_cast<const dir_anim_record *>(r)->Directions;
  const int32_t step = 256 / n;
  return (((shooter.Facing + 128 / n) % 256) / step) * step % 256;
}

// The muzzle point: the shooter's centre moved by its muzzle offset (whole
// pixels, turned to the drawn facing in x and y).
point3d MuzzlePoint(const unit_object &shooter, const int32_t (&m)[3]) {
  const int32_t q = DrawnFacing(shooter);
  const object_type &type = *shooter.Type;
  const int64_t c = CosineTable[q], s = SineTable[q];
  point3d p;
  p.x = HeldFixed(int64_t(shooter.X.Raw) + Half(type.SizeX).Raw + m[0] * c - m[1] * s);
  p.y = HeldFixed(int64_t(shooter.Y.Raw) + Half(type.SizeY).Raw + m[0] * s + m[1] * c);
  p.z = HeldFixed(int64_t(shooter.Z.Raw) + Half(type.SizeZ).Raw + int64_t(m[2]) * 256);
  return p;
}

// An effect of the weapon (flash, impact) spawned at the point when its
// type is one of the particles, which then lives as long as its animation
// runs.
void SpawnEffect(world &host, particle_type &type, fixed x, fixed y, fixed z) {
  if (particle_object *p = As<particle_object>(host.SpawnObject(type, x, y, z))) p->LifeFromAnimation();
}

// The muzzle flash drifts forward along the facing by the muzzle's reach
// per step.
void Flash(world &host, const weapon_type &weapon, const unit_object &shooter, const int32_t (&m)[3],
           const point3d &muzzle) {
  object_type *type = host.FindType(weapon.FlashType);
  if (!type || type->GetKind() != KIND_Particle) return;
  particle_object *p = As<particle_object>(host.SpawnObject(*type, muzzle.x, muzzle.y, muzzle.z));
  if (!p) return;
  const double reach =
      std::trunc(std::sqrt(double(m[0]) * m[0] + double(m[1]) * m[1] + double(m[2]) * m[2]) * 256) / 256;
  const double phi = shooter.Facing * 2 * std::numbers::pi / 256;
  p->Velocity.x = HeldFixed(Truncated(-256 * reach * std::cos(phi)));
  p->Velocity.y = HeldFixed(Truncated(-256 * reach * std::sin(phi)));
  p->LifeFromAnimation();
}

// Direct fire: a hit rolled against the weapon's chance; a miss shows the
// impact near the target and still tells the target, with no damage.
void DirectShot(world &host, const weapon_type &weapon, unit_object &shooter, world_object &target,
                ammo_type &ammo) {
  if (RollDirectHit(weapon, shooter, target)) {
    const shot_damage d = ammo.Damage(DAMAGE_Parts);
    ApplyDamage(&target, &shooter, d.First, d.Second, d.Third);
    return;
  }
  if (particle_type *impact = As<particle_type>(host.FindType(weapon.ImpactEffectType))) {
    // Up to 20 px either side of the target's centre, up to 8 px above
    // its foot.
    const int64_t r1 = GetRandom().Raw, r2 = GetRandom().Raw, r3 = GetRandom().Raw;
    const fixed x = HeldFixed(int64_t(target.X.Raw) + Half(target.SizeX).Raw - Half(impact->SizeX).Raw +
                              40 * r1 - fixed(20).Raw);
    const fixed y = HeldFixed(int64_t(target.Y.Raw) + Half(target.SizeY).Raw - Half(impact->SizeY).Raw +
                              40 * r2 - fixed(20).Raw);
    const fixed z = HeldFixed(int64_t(target.Z.Raw) + 8 * r3);
    SpawnEffect(host, *impact, x, y, z);
    ammo.PlaySoundAt(SOUND_CategoryHit, host, x, y, z);
  }
  if (target.Type) target.Type->SendEvent(target, EV_Hit, EventArg(&shooter), 0);
}

// Area fire: the blast lands at the scattered point and hurts everything
// around it, friends and the shooter too.
void AreaShot(world &host, const weapon_type &weapon, unit_object &shooter, world_object &target,
              ammo_type &ammo) {
  const point3d p = ScatterAimPoint(weapon, shooter, target, target.Z);
  if (particle_type *impact = As<particle_type>(host.FindType(weapon.ImpactEffectType))) {
    SpawnEffect(host, *impact, p.x, p.y, p.z);
    ammo.PlaySoundAt(SOUND_CategoryHit, host, p.x, p.y, p.z);
  }
  const shot_damage d = ammo.Damage(DAMAGE_Parts);
  ApplyAreaDamage(host, p.x, p.y, p.z, ammo.Radius(), &shooter, d.First, d.Second, d.Third);
}

// Projectile fire: a projectile leaves the muzzle toward the scattered aim
// point at the weapon's speed; a lobbed one is launched upward so that its
// fall ends at the aim point's height.
void ProjectileShot(world &host, const weapon_type &weapon, unit_object &shooter, world_object &target,
                    ammo_type &shot, const point3d &muzzle) {
  projectile_object *p = As<projectile_object>(host.SpawnObject(shot, muzzle.x, muzzle.y, muzzle.z));
  if (!p) return;
  p->TargetID = target.ID;
  p->ShooterID = shooter.ID;
  p->WeaponID = weapon.TypeID;
  const point3d aim = ScatterAimPoint(weapon, shooter, target, target.Z);
  p->AimX = aim.x.Raw / 256;
  p->AimY = aim.y.Raw / 256;
  p->AimZ = int32_t((int64_t(target.Z.Raw) + Half(target.SizeZ).Raw) / 256);
  const int64_t d[3] = {int64_t(p->AimX) * 256 - muzzle.x.Raw, int64_t(p->AimY) * 256 - muzzle.y.Raw,
                        int64_t(p->AimZ) * 256 - muzzle.z.Raw};
  const double length = std::sqrt(double(d[0]) * d[0] + double(d[1]) * d[1] + double(d[2]) * d[2]);
  // The direction (length 256) times the speed.
  int64_t v[3] = {0, 0, 0};
  if (length != 0)
    for (int i = 0; i < 3; ++i)
      v[i] = Truncated(double(d[i]) * 256 / length) * weapon.ShotSpeed;
  if (weapon.Mode == WEAPON_Lobbed) {
    // The flight time in 1/256 steps.
    const int64_t t = Truncated(length) / weapon.ShotSpeed;
    if (t != 0) v[2] = d[2] * 256 / t + (t * 250 / 256) / 2;
  }
  p->VelX = float(v[0]) / 256.0f;
  p->VelY = float(v[1]) / 256.0f;
  p->VelZ = float(v[2]) / 256.0f;
  p->Side = shooter.Side;
}

void Shoot(world &host, weapon_type &weapon, unit_object &shooter, world_object &target) {
  ammo_type *ammo = As<ammo_type>(host.FindType(weapon.AmmoType));
  if (!ammo) return;
  const unit_type &shooterType = *shooter.UnitType();
  const int32_t(&m)[3] = shooter.Lying ? shooterType.MuzzleLying : shooterType.MuzzleStanding;
  const point3d muzzle = MuzzlePoint(shooter, m);
  weapon.PlaySoundAt(SOUND_CategoryShot, host, muzzle.x, muzzle.y, muzzle.z);
  Flash(host, weapon, shooter, m, muzzle);
  if (weapon.ShotSpeed != 0)
    ProjectileShot(host, weapon, shooter, target, *ammo, muzzle);
  else if (ammo->DamageBlock[DAMAGE_Radius] == 0)
    DirectShot(host, weapon, shooter, target, *ammo);
  else
    AreaShot(host, weapon, shooter, target, *ammo);
}

} // namespace

int weapon_type::Work(event_arg subject, int event, event_arg a, event_arg b) {
  if (event == EV_Fire) {
    unit_object *shooter = As<unit_object>(EventPointer<world_object>(a));
    world_object *target = EventPointer<world_object>(b);
    world *host = shooter ? shooter->Host() : nullptr;
    if (host && target && shooter->Type) Shoot(*host, *this, *shooter, *target);
  }
  return object_type::Work(subject, event, a, b);
}
