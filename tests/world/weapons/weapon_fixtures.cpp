#include "tests/world/weapons/weapon_fixtures.h"

#include <new>

#include "engine/trig_tables.h"

namespace weapon_fixtures {

std::unique_ptr<base_type> hit_noting_type::Clone() const {
  return MakeNothrow<hit_noting_type>(*this);
}

int hit_noting_type::Work(event_arg subject, int event, event_arg a, event_arg b) {
  // Noted before the unit handles the hit, and the unit's own result is returned unchanged, so
  // noting does not alter the fight.
  if (event == EV_Hit) Hits->push_back({EventPointer<world_object>(subject)->ID, a, b});
  return unit_type::Work(subject, event, a, b);
}

namespace {

// The cast back to T holds only if Clone makes an object of the same class, which is why
// hit_noting_type overrides it.
template <typename T> T &Keep(world &w, const T &type) {
  return static_cast<T &>(*w.Types.Add(type));
}

void Box(object_type &t, int x, int y, int z) {
  t.SizeX = fixed(x);
  t.SizeY = fixed(y);
  t.SizeZ = fixed(z);
}

} // namespace

range::range() {
  BuildTrigTables();
  world &w = W();
  // Sides count from 1, so side s has row and column s - 1 in Relations: -1 is hostile, 1 friendly
  // and 0 the side itself.
  for (int32_t side : {1, 2, 3}) {
    fog_map &m = w.Sides.Maps.emplace_back(4, 4);
    m.SideId = side;
  }
  // Sides 1 and 2 are enemies; side 3 is everyone's friend.
  w.Sides.Relations = {{0, -1, 1}, {-1, 0, 1}, {1, 1, 0}};

  hit_noting_type soldier;
  soldier.SetDefaults();
  soldier.TypeID = TYPE_Soldier;
  soldier.Flags = WithClass(TF_Active, CLASS_Infantry);
  Box(soldier, 12, 12, 24);
  soldier.WeaponType = TYPE_Gun;
  SoldierType = &Keep(w, soldier);
  // The local is reused for the second type; the library's copy of the first stays as it was. Both
  // share one hit list, but Soldiers() reaches only the first.
  soldier.TypeID = TYPE_WiseSoldier;
  soldier.Flags = WithSubclass(soldier.Flags, 8);
  Keep(w, soldier);

  weapon_type gun;
  gun.SetDefaults();
  gun.TypeID = TYPE_Gun;
  gun.AmmoType = TYPE_Ammo;
  gun.Range = 200;
  GunType = &Keep(w, gun);

  ammo_type ammo;
  ammo.SetDefaults();
  ammo.TypeID = TYPE_Ammo;
  ammo.DamageBlock[DAMAGE_Parts] = 10;
  ammo.DamageBlock[DAMAGE_Parts + 1] = 5;
  ammo.DamageBlock[DAMAGE_Parts + 2] = 5;
  AmmoType = &Keep(w, ammo);

  projectile_type shell;
  shell.SetDefaults();
  shell.TypeID = TYPE_Shell;
  shell.Flags = WithSubclass(WithClass(TF_Active, CLASS_Projectile), FLIGHT_Aimed);
  Box(shell, 2, 2, 2);
  shell.DamageBlock[DAMAGE_Parts] = 30;
  ShellType = &Keep(w, shell);

  projectile_type mine;
  mine.SetDefaults();
  mine.TypeID = TYPE_Mine;
  mine.Flags = WithSubclass(WithClass(TF_Active, CLASS_Projectile), FLIGHT_Mine);
  Box(mine, 8, 8, 2);
  mine.DamageBlock[DAMAGE_Radius] = 24;
  mine.DamageBlock[DAMAGE_TriggerReach] = 20;
  mine.DamageBlock[DAMAGE_Parts] = 40;
  MineType = &Keep(w, mine);
}

unit_object &range::Soldier(int x, int y, int32_t side, int32_t typeId) {
  world_object *made = W().SpawnObject(*W().FindType(typeId), fixed(x), fixed(y), fixed(0));
  unit_object *unit = As<unit_object>(made);
  unit->Side = side;
  return *unit;
}

projectile_object &range::LayMine(int x, int y, int32_t side, bool hidden) {
  projectile_object *p = As<projectile_object>(W().SpawnObject(*MineType, fixed(x), fixed(y), fixed(0)));
  p->Side = side;
  if (hidden) p->Flags |= OF_Hidden;
  return *p;
}

particle_type &range::Effect(int32_t typeId, int frameWidth, int32_t particleFlags) {
  particle_type t;
  t.TypeID = typeId;
  t.Flags = WithClass(TF_Active, CLASS_Scenery);
  Box(t, 4, 4, 4);
  // The width goes to the frame alone; the object's box stays 4 px wide whatever the test asks
  // for.
  t.Frames.Add("effect.bmp", SPR_FormatKeyed, 0, 0, frameWidth, 8, 0);
  t.GraphicsLoaded = 1;
  // 20 steps: 100 / (1280 x 1 direction / 256).
  t.Anims.PushBack(anim_record(1, 0, 1, 1280));
  t.ParticleFlags = particleFlags;
  return Keep(W(), t);
}

namespace {

std::vector<world_object *> Live(world &w) {
  std::vector<world_object *> found;
  for (int list = 0; list < 2; ++list) {
    const std::size_t slots = list == 0 ? w.Objects.ActiveSlots() : w.Objects.OtherSlots();
    for (std::size_t i = 0; i < slots; ++i) {
      world_object *o = list == 0 ? w.Objects.ActiveSlot(i) : w.Objects.OtherSlot(i);
      // A slot may be empty, or still hold an object that is already marked as removed.
      if (o && !(o->Flags & OF_Removed)) found.push_back(o);
    }
  }
  return found;
}

} // namespace

std::vector<particle_object *> range::Particles(int32_t typeId) {
  std::vector<particle_object *> found;
  for (world_object *o : Live(W()))
    if (particle_object *p = As<particle_object>(o); p && p->Type->TypeID == typeId) found.push_back(p);
  return found;
}

std::size_t range::LiveObjects() {
  return Live(W()).size();
}

void range::Fire(unit_object &shooter, world_object &target) {
  // The event goes straight to the gun's type, so the weapon the shooter carries plays no part
  // here.
  GunType->SendEvent(W(), EventArg(GunType), EV_Fire, EventArg(&shooter), EventArg(&target));
}

std::vector<projectile_object *> range::Projectiles() {
  std::vector<projectile_object *> found;
  for (std::size_t i = 0; i < W().Objects.ActiveSlots(); ++i) {
    projectile_object *p = As<projectile_object>(W().Objects.ActiveSlot(i));
    if (p && !(p->Flags & OF_Removed)) found.push_back(p);
  }
  return found;
}

std::vector<hit_noting_type::hit> range::HitsOn(int32_t id) const {
  std::vector<hit_noting_type::hit> found;
  // The list is not emptied between shots, so this gives the hits since the range was built, in
  // the order they fell.
  for (const hit_noting_type::hit &h : *SoldierType->Hits)
    if (h.Target == id) found.push_back(h);
  return found;
}

} // namespace weapon_fixtures
