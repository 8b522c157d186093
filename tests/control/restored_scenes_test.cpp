// A saved world goes on as the world it was saved from. Four mixed scenes
// built with the level builder run headless; part way each is written as
// the loaders read it (the world state, the object table and the random
// positions in a level file, the type library beside it), read into a
// fresh world through world::LoadLevel and run on. At the load and every
// 100 steps to step 2,000 its state hash must be the uninterrupted run's,
// in this process and in another one (the test program started again on
// the saved files).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "control/behaviours/behaviour.h"
#include "control/orders/movement_orders.h"
#include "control/units/unit_mind.h"
#include "engine/files/file_stream.h"
#include "engine/result.h"
#include "engine/trig_tables.h"
#include "platform/directories.h"
#include "tests/control/built_types.h"
#include "tests/control/vehicles/vehicle_fixtures.h"
#include "tests/testing/child_process.h"
#include "tests/testing/temp_dir.h"
#include "tests/world/objects/table_invariants.h"
#include "tests/world/world_support.h"
#include "tools/level_builder/headless_world.h"
#include "tools/level_builder/level_builder.h"
#include "world/buildings/building_type.h"
#include "world/particles/particle_type.h"
#include "world/units/unit_object.h"
#include "world/units/unit_type.h"
#include "world/vehicles/vehicle_object.h"
#include "world/vehicles/vehicle_type.h"
#include "world/weapons/ammo_type.h"
#include "world/weapons/weapon_type.h"

namespace {

enum : int32_t {
  SCENE_Ground = 1,
  SCENE_Rock = 2,
  SCENE_Rifleman = 10,
  SCENE_Rocketeer = 11,
  SCENE_Mortarman = 12,
  SCENE_Car = 20,
  SCENE_Tank = 21,
  SCENE_Rifle = 30,
  SCENE_Round = 31,
  SCENE_Launcher = 32,
  SCENE_Rocket = 33,
  SCENE_Mortar = 34,
  SCENE_Shell = 35,
  SCENE_Cannon = 36,
  SCENE_Mine = 40,
  SCENE_House = 50,
  SCENE_Wall = 51,
  SCENE_Smoke = 60,
  SCENE_Spark = 61,
  SCENE_Flame = 62,
  SCENE_Dust = 63,
  SCENE_SmokeEmitter = 70,
  SCENE_FireEmitter = 71,
  SCENE_SparkEmitter = 72,
  SCENE_SwirlEmitter = 73,
  SCENE_BlastEmitter = 74,
  SCENE_TrailEmitter = 75,
};

constexpr int SCENE_LastStep = 2000;
constexpr int SCENE_CheckEvery = 100;
// What the child process is told: the folder of the saved scenes.
constexpr const char *SCENE_ChildFolder = "TARMO_RESTORED_SCENES";

using built_types::Directional;

void AddSoldier(level_builder &b, int32_t id, const char *name, int32_t weapon, int32_t sight) {
  unit_type *t = built_types::AddFighter(b, id, name, weapon, sight);
  ASSERT_NE(t, nullptr);
  t->MuzzleStanding[2] = 18;
  t->HitEffectType = SCENE_Dust;
  t->Regen = 2;
}

void AddVehicle(level_builder &b, int32_t id, const char *name, uint32_t subclass, int32_t weapon) {
  auto *t = static_cast<vehicle_type *>(
      b.AddType(KIND_Vehicle, id, name, uint32_t(TF_Active) | CLASS_Vehicle | (subclass << 4), 40, 40, 24));
  ASSERT_NE(t, nullptr);
  Directional(*t, {UA_Stand, UA_Walk, UA_DriveStraight, UA_Fire, UA_DieStanding, UA_Turret});
  t->MaxHealth = 25600 * 3;
  t->Speed = 4608;
  t->SightRange = fixed(280).Raw;
  t->WeaponType = weapon;
  t->Capabilities = CAP_Move | CAP_Attack | CAP_Leave;
  t->Capacity = 3;
  t->CrewCover = 70;
  t->Seats.PushBack(vehicle_fixtures::Place(0, 40, 64, SEAT_Door));
  t->Seats.PushBack(vehicle_fixtures::Place(-8, 0, 0, SEAT_Firing));
  t->Seats.PushBack(vehicle_fixtures::Place(8, 0, 128, SEAT_Firing));
}

void AddHouse(level_builder &b) {
  auto *house = static_cast<building_type *>(
      b.AddType(KIND_Building, SCENE_House, "house", uint32_t(TF_Active) | CLASS_Building, 64, 64, 40));
  ASSERT_NE(house, nullptr);
  house->Capacity = 3;
  house->OccupantCover = 60;
  for (const seat_record &s :
       {vehicle_fixtures::Place(0, 46, 64, SEAT_Door), vehicle_fixtures::Place(-16, 16, 0, SEAT_Firing),
        vehicle_fixtures::Place(16, -16, 128, SEAT_Firing), vehicle_fixtures::Place(0, -40, 192, SEAT_Door)})
    house->Seats.PushBack(s);
  ASSERT_NE(b.AddType(KIND_Object, SCENE_Wall, "wall", uint32_t(TF_Active) | WithSubclass(CLASS_Obstacle, 1),
                      32, 32, 48),
            nullptr);
}

// A particle that lives one run of an animation of the given steps.
void AddParticle(level_builder &b, int32_t id, const char *name, int32_t steps, int32_t flags = 0) {
  auto *t = static_cast<particle_type *>(
      b.AddType(KIND_Particle, id, name, uint32_t(TF_Active) | CLASS_Scenery, 4, 4, 4));
  ASSERT_NE(t, nullptr);
  t->Anims.PushBack(anim_record(1, 0, 0, ANIM_Cycle / steps));
  t->ParticleFlags = flags;
}

emitter_type *AddEmitter(level_builder &b, int32_t id, const char *name, int32_t particle) {
  auto *e = static_cast<emitter_type *>(
      b.AddType(KIND_Emitter, id, name, uint32_t(TF_Active) | CLASS_Scenery, 4, 4, 4));
  if (!e) return nullptr;
  e->Anims.PushBack(anim_record(1, 0, 0, ANIM_Cycle));
  e->ParticleType = particle;
  e->EmitAxis.Set(fixed(0), fixed(0), fixed(1));
  e->SpeedMin = fixed::FromRaw(80);
  e->SpeedMax = fixed::FromRaw(200);
  e->SpeedCone = fixed(25);
  e->LifeMin = 20;
  e->LifeMax = 50;
  return e;
}

// The arms and effects every scene has: rifles, rockets that leave a trail
// and blast, lobbed mortar shells, a tank cannon, mines, and emitters of
// smoke, fire, sparks falling back and a swirl that turns its axis.
void AddArms(level_builder &b) {
  auto weapon = [&](int32_t id, const char *name, int32_t range, int32_t ammo, int32_t delay, int32_t speed,
                    int32_t mode) {
    auto *w = static_cast<weapon_type *>(b.AddType(KIND_Weapon, id, name, uint32_t(CLASS_Weapon), 4, 4, 4));
    if (!w) return w;
    w->Range = range;
    w->Magazine = 40;
    w->AmmoPerShot = 1;
    w->ShotDelay = delay;
    w->Accuracy = 70;
    w->AmmoType = ammo;
    w->ShotSpeed = speed;
    w->Mode = mode;
    w->ImpactEffectType = SCENE_Dust;
    w->FlashType = SCENE_Spark;
    return w;
  };
  ASSERT_NE(weapon(SCENE_Rifle, "rifle", 200, SCENE_Round, 14, 0, WEAPON_Straight), nullptr);
  weapon_type *launcher = weapon(SCENE_Launcher, "launcher", 260, SCENE_Rocket, 40, 9, WEAPON_Straight);
  ASSERT_NE(launcher, nullptr);
  launcher->TrailType = SCENE_TrailEmitter;
  launcher->ImpactEffectType = SCENE_BlastEmitter;
  weapon_type *mortar = weapon(SCENE_Mortar, "mortar", 320, SCENE_Shell, 60, 7, WEAPON_Lobbed);
  ASSERT_NE(mortar, nullptr);
  mortar->ImpactEffectType = SCENE_BlastEmitter;
  ASSERT_NE(weapon(SCENE_Cannon, "cannon", 280, SCENE_Rocket, 50, 11, WEAPON_Straight), nullptr);

  auto *round =
      static_cast<ammo_type *>(b.AddType(KIND_Ammo, SCENE_Round, "round", uint32_t(CLASS_Ammo), 2, 2, 2));
  ASSERT_NE(round, nullptr);
  round->DamageBlock[DAMAGE_Parts] = 12;
  round->DamageBlock[DAMAGE_Parts + 1] = 6;
  round->DamageBlock[DAMAGE_Parts + 2] = 3;
  auto *rocket = static_cast<projectile_type *>(
      b.AddType(KIND_Projectile, SCENE_Rocket, "rocket",
                WithSubclass(WithClass(TF_Active, CLASS_Projectile), FLIGHT_Aimed), 4, 4, 4));
  ASSERT_NE(rocket, nullptr);
  rocket->DamageBlock[DAMAGE_Radius] = 24;
  rocket->DamageBlock[DAMAGE_Directions] = 1;
  rocket->DamageBlock[DAMAGE_Parts] = 40;
  rocket->DamageBlock[DAMAGE_Parts + 1] = 20;
  rocket->Anims.PushBack(anim_record(1, 0, 0, ANIM_Cycle / 4));
  auto *shell = static_cast<projectile_type *>(
      b.AddType(KIND_Projectile, SCENE_Shell, "shell",
                WithSubclass(WithClass(TF_Active, CLASS_Projectile), FLIGHT_Ballistic), 4, 4, 4));
  ASSERT_NE(shell, nullptr);
  shell->DamageBlock[DAMAGE_Radius] = 40;
  shell->DamageBlock[DAMAGE_ShellParts] = 50;
  shell->DamageBlock[DAMAGE_ShellParts + 1] = 25;
  shell->Anims.PushBack(anim_record(1, 0, 0, ANIM_Cycle / 4));
  auto *mine = static_cast<projectile_type *>(
      b.AddType(KIND_Projectile, SCENE_Mine, "mine",
                WithSubclass(WithClass(TF_Active, CLASS_Projectile), FLIGHT_Mine), 8, 8, 2));
  ASSERT_NE(mine, nullptr);
  mine->DamageBlock[DAMAGE_Radius] = 30;
  mine->DamageBlock[DAMAGE_TriggerReach] = 18;
  mine->DamageBlock[DAMAGE_ExplosionType] = SCENE_BlastEmitter;
  mine->DamageBlock[DAMAGE_Parts] = 90;

  AddParticle(b, SCENE_Smoke, "smoke", 40);
  AddParticle(b, SCENE_Spark, "spark", 6);
  AddParticle(b, SCENE_Flame, "flame", 12);
  AddParticle(b, SCENE_Dust, "dust", 10, PF_Static);
  ASSERT_FALSE(testing::Test::HasFatalFailure());

  emitter_type *smoke = AddEmitter(b, SCENE_SmokeEmitter, "smoke_emitter", SCENE_Smoke);
  ASSERT_NE(smoke, nullptr);
  smoke->Count = 2;
  smoke->OnTicks = 4;
  smoke->OffTicks = 20;
  emitter_type *fire = AddEmitter(b, SCENE_FireEmitter, "fire", SCENE_Flame);
  ASSERT_NE(fire, nullptr);
  fire->Count = 6;
  fire->OnTicks = 3;
  fire->OffTicks = 2;
  fire->Damping = fixed::FromRaw(240);
  emitter_type *sparks = AddEmitter(b, SCENE_SparkEmitter, "sparks", SCENE_Spark);
  ASSERT_NE(sparks, nullptr);
  sparks->Count = 8;
  sparks->OnTicks = 2;
  sparks->OffTicks = 30;
  sparks->Radial = 1;
  sparks->AccelAxis.Set(fixed(0), fixed(0), fixed(-1));
  sparks->AccelMin = fixed::FromRaw(20);
  sparks->AccelMax = fixed::FromRaw(40);
  sparks->AccelCone = fixed(10);
  sparks->SpeedCone = fixed(80);
  emitter_type *swirl = AddEmitter(b, SCENE_SwirlEmitter, "swirl", SCENE_Smoke);
  ASSERT_NE(swirl, nullptr);
  swirl->Count = 3;
  swirl->OnTicks = 9;
  swirl->OffTicks = 9;
  swirl->EmitAxis.Set(fixed(1), fixed(0), fixed(1));
  swirl->AxisSpin.Set(fixed(0), fixed(0), fixed(7));
  swirl->Spin.Set(fixed(0), fixed(0), fixed(3));
  emitter_type *blast = AddEmitter(b, SCENE_BlastEmitter, "blast", SCENE_Spark);
  ASSERT_NE(blast, nullptr);
  blast->Life = 8;
  blast->Count = 10;
  blast->OnTicks = 4;
  blast->Radial = 1;
  emitter_type *trail = AddEmitter(b, SCENE_TrailEmitter, "trail", SCENE_Smoke);
  ASSERT_NE(trail, nullptr);
  trail->Life = 12;
  trail->Count = 2;
  trail->OnTicks = 12;
}

// A level builder with the types of every scene, two hostile sides and
// ground everywhere.
std::unique_ptr<level_builder> Builder(const char *base, int32_t size) {
  // Units take their tick counts from the random table: the level is the
  // same whatever ran before.
  headless_world::SetRandomPosition(11);
  auto b = std::make_unique<level_builder>(std::make_unique<unit_minds>(), base, size, size);
  AddSoldier(*b, SCENE_Rifleman, "rifleman", SCENE_Rifle, 220);
  AddSoldier(*b, SCENE_Rocketeer, "rocketeer", SCENE_Launcher, 280);
  AddSoldier(*b, SCENE_Mortarman, "mortarman", SCENE_Mortar, 340);
  AddVehicle(*b, SCENE_Car, "car", VEHICLE_Car, 0);
  AddVehicle(*b, SCENE_Tank, "tank", VEHICLE_Tank, SCENE_Cannon);
  AddHouse(*b);
  AddArms(*b);
  b->AddSide(1);
  b->AddSide(2);
  b->SetRelation(1, 2, -1);
  b->SetRelation(2, 1, -1);
  b->AddGround(SCENE_Ground, "turf");
  b->AddGround(SCENE_Rock, "rock", 5);
  b->CoverWithGround(SCENE_Ground);
  return b;
}

unit_object *Unit(level_builder &b, int32_t type, int x, int y, int side, uint8_t facing = 0) {
  unit_object *u = As<unit_object>(b.AddObject(type, x, y, 0, side));
  EXPECT_NE(u, nullptr);
  if (!u) return nullptr;
  u->Facing = facing;
  u->Action.UpdateFrame(*u);
  return u;
}

// The unit's behaviours replaced by one of the kind; the new behaviour.
template <typename T = behaviour> T *Behave(unit_object &u, int32_t kind) {
  behaviour_list &list = MindOf(u)->List;
  list.Clear();
  std::unique_ptr<behaviour> made = CreateBehaviour(kind);
  T *b = dynamic_cast<T *>(made.get());
  EXPECT_NE(b, nullptr);
  list.Append(std::move(made));
  return b;
}

void Patrol(unit_object &u, std::initializer_list<point2d> route, int32_t wait, int32_t end) {
  auto *p = Behave<behaviour_patrol>(u, BEHAVIOUR_Patrol);
  if (!p) return;
  p->Route = route;
  p->WaitTime = wait;
  p->EndMode = end;
}

void Enter(unit_object &u, const world_object &house) {
  auto *e = Behave<behaviour_enter_building>(u, BEHAVIOUR_EnterBuilding);
  if (e) e->Target = house.ID;
}

point2d P(int x, int y) {
  return point2d(fixed(x), fixed(y));
}

// A squad of n on the side, in rows of ten from (x, y) stepping dx, each
// with one of guard, patrol, sentry, roam and attack in turn (the
// attackers after the enemy of the same place); facing the enemy.
std::vector<unit_object *> Squad(level_builder &b, int n, int side, int x, int y, int dx,
                                 const std::vector<unit_object *> &enemies) {
  std::vector<unit_object *> squad;
  for (int i = 0; i < n; ++i) {
    const int32_t type = i % 10 == 9 ? SCENE_Rocketeer : SCENE_Rifleman;
    unit_object *u = Unit(b, type, x + dx * (i / 10), y + 26 * (i % 10), side, dx > 0 ? 0 : 128);
    if (!u) return squad;
    switch (i % 5) {
    case 0:
      Behave(*u, BEHAVIOUR_Guard);
      break;
    case 1:
      Patrol(*u, {P(x + dx * 3, y + 26 * (i % 10)), P(x, y + 40 + 26 * (i % 10)), P(x - dx, y)}, 20,
             PATROL_WalkBack);
      break;
    case 2:
      Behave(*u, BEHAVIOUR_Sentry);
      break;
    case 3:
      if (auto *roam = Behave<behaviour_roam>(*u, BEHAVIOUR_Roam)) roam->Radius = 160;
      break;
    default:
      if (!enemies.empty())
        if (auto *attack = Behave<behaviour_attack>(*u, BEHAVIOUR_Attack))
          attack->Target = enemies[std::size_t(i) % enemies.size()]->ID;
      break;
    }
    squad.push_back(u);
  }
  return squad;
}

// Two squads of 30 with every fighting behaviour, beside a house that
// three of the second side hold.
void BuildSquads(level_builder &b) {
  world_object *house = b.AddObject(SCENE_House, 40, -300, 0, 2);
  ASSERT_NE(house, nullptr);
  const std::vector<unit_object *> east = Squad(b, 30, 2, 230, -130, 30, {});
  Squad(b, 30, 1, -230, -130, -30, east);
  for (int i = 0; i < 3; ++i)
    if (unit_object *u = Unit(b, SCENE_Rifleman, 20 + 20 * i, -200, 2)) Enter(*u, *house);
  ASSERT_NE(b.AddObject(SCENE_SmokeEmitter, 60, -260, 40), nullptr);
}

// A convoy of crewed vehicles driving a road through mines and past fires,
// watched by a few sentries and a mortar.
void BuildConvoy(level_builder &b) {
  const int32_t kinds[] = {SCENE_Car, SCENE_Tank, SCENE_Car, SCENE_Tank};
  for (int i = 0; i < 4; ++i) {
    auto *v = As<vehicle_object>(b.AddObject(kinds[i], -420 + 90 * i, -40, 0, 1));
    ASSERT_NE(v, nullptr);
    for (int seat = 0; seat < 2; ++seat) {
      unit_object *crew = Unit(b, SCENE_Rifleman, -420 + 90 * i, 40 + 20 * seat, 1);
      ASSERT_NE(crew, nullptr);
      vehicle_fixtures::PutAboard(*v, *crew, seat);
    }
    Patrol(*v, {P(400, -40 + 30 * i), P(400, 300), P(-400, 300), P(-420 + 90 * i, -40)}, 10, PATROL_Restart);
  }
  for (int i = 0; i < 6; ++i)
    ASSERT_NE(b.AddObject(SCENE_Mine, -100 + 80 * i, -30 + 20 * (i % 3), 0, 2), nullptr);
  for (int i = 0; i < 3; ++i)
    ASSERT_NE(b.AddObject(SCENE_FireEmitter, -200 + 200 * i, 100, 0), nullptr);
  for (int i = 0; i < 4; ++i)
    if (unit_object *u = Unit(b, SCENE_Rifleman, -150 + 110 * i, 200, 2, 64)) Behave(*u, BEHAVIOUR_Sentry);
  if (unit_object *m = Unit(b, SCENE_Mortarman, 0, 420, 2, 64)) Behave(*m, BEHAVIOUR_Guard);
}

// Emitters of every kind, and two lines that trade rockets and mortar
// shells across the field.
void BuildEmitters(level_builder &b) {
  const int32_t emitters[] = {SCENE_SmokeEmitter, SCENE_FireEmitter,  SCENE_SparkEmitter,
                              SCENE_SwirlEmitter, SCENE_BlastEmitter, SCENE_TrailEmitter};
  for (int i = 0; i < 6; ++i)
    ASSERT_NE(b.AddObject(emitters[i], -250 + 100 * i, 0, 10), nullptr);
  for (int i = 0; i < 6; ++i) {
    const int32_t type = i % 2 ? SCENE_Mortarman : SCENE_Rocketeer;
    if (unit_object *u = Unit(b, type, -300 + 120 * i, -140, 1, 192))
      Behave(*u, i % 3 ? BEHAVIOUR_Guard : BEHAVIOUR_Sentry);
    if (unit_object *u = Unit(b, type, -300 + 120 * i, 130, 2, 64))
      Behave(*u, i % 3 ? BEHAVIOUR_Sentry : BEHAVIOUR_Guard);
  }
}

// A walled yard with a house held by each side and a crewed tank driving
// between them.
void BuildYard(level_builder &b) {
  for (int x = -320; x <= 288; x += 32) {
    ASSERT_NE(b.AddObject(SCENE_Wall, x, -320, 0), nullptr);
    ASSERT_NE(b.AddObject(SCENE_Wall, x, 288, 0), nullptr);
  }
  for (int y = -288; y <= 256; y += 32)
    if (y < -32 || y > 32) {
      ASSERT_NE(b.AddObject(SCENE_Wall, -320, y, 0), nullptr);
      ASSERT_NE(b.AddObject(SCENE_Wall, 288, y, 0), nullptr);
    }
  world_object *west = b.AddObject(SCENE_House, -220, -180, 0, 1);
  world_object *east = b.AddObject(SCENE_House, 140, 100, 0, 2);
  ASSERT_TRUE(west && east);
  for (int i = 0; i < 3; ++i) {
    if (unit_object *u = Unit(b, SCENE_Rifleman, -230 + 20 * i, -100, 1)) Enter(*u, *west);
    if (unit_object *u = Unit(b, i == 1 ? SCENE_Rocketeer : SCENE_Rifleman, 130 + 20 * i, 180, 2))
      Enter(*u, *east);
  }
  auto *tank = As<vehicle_object>(b.AddObject(SCENE_Tank, -100, 150, 0, 1));
  ASSERT_NE(tank, nullptr);
  for (int seat = 0; seat < 2; ++seat) {
    unit_object *crew = Unit(b, SCENE_Rifleman, -100, 220 + 20 * seat, 1);
    ASSERT_NE(crew, nullptr);
    vehicle_fixtures::PutAboard(*tank, *crew, seat);
  }
  Patrol(*tank, {P(-100, -40), P(60, -120), P(60, 200), P(-100, 150)}, 30, PATROL_Restart);
  for (int i = 0; i < 4; ++i)
    if (unit_object *u = Unit(b, SCENE_Rifleman, 200 - 60 * i, -200, 2, 128))
      Behave(*u, i % 2 ? BEHAVIOUR_Roam : BEHAVIOUR_Sentry);
}

// What a scene holds at its save, to show that it does what it is for.
struct census {
  int Dead = 0;    // dead units awaiting the purge
  int Hidden = 0;  // living units inside a building or aboard a vehicle
  int Effects = 0; // particles and emitters
  int Shots = 0;   // projectiles in flight and mines
};

struct scene {
  const char *Name;
  void (*Build)(level_builder &);
  int32_t Size;
  // The step the world is saved at.
  int SaveAt;
  // The least it holds then.
  census Least;
};

const scene SCENES[] = {
    {"squads", BuildSquads, 1024, 430, {2, 2, 10, 0}},
    {"convoy", BuildConvoy, 1024, 610, {2, 6, 50, 1}},
    {"emitters", BuildEmitters, 1024, 300, {1, 0, 100, 2}},
    {"yard", BuildYard, 1024, 820, {2, 5, 10, 0}},
};

std::string Folder(const std::string &root, const scene &s) {
  return root + "/" + s.Name;
}

// The scene's level, built and written into its folder.
void WriteLevel(const std::string &root, const scene &s) {
  std::filesystem::create_directories(Folder(root, s));
  std::unique_ptr<level_builder> b = Builder(s.Name, s.Size);
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  s.Build(*b);
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  ASSERT_EQ(b->Write(Folder(root, s), "level.lvl"), RES_Ok);
}

bool WriteStream(const std::string &path, int (*write)(world &, file_stream &), world &w) {
  file_stream *f = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  if (!f) return false;
  const bool ok = write(w, *f) == RES_Ok &&
                  testing_support::WriteFileBytes(
                      path, std::string(reinterpret_cast<const char *>(f->Block.get()), f->Size));
  FileClose(f);
  return ok;
}

// The world as the loaders read it, into the folder saved/ beside the
// level: the saved world as a level file and the type library.
void Save(const std::string &folder, world &w) {
  const std::string saved = folder + "/saved";
  std::filesystem::create_directories(saved);
  ASSERT_TRUE(WriteStream(
      saved + "/saved.lvl", [](world &v, file_stream &f) { return v.WriteSaved(f); }, w));
  ASSERT_TRUE(WriteStream(
      saved + "/" + MakeFileName(w.BaseName, "tls"),
      [](world &v, file_stream &f) { return v.Types.Write(f); }, w));
}

census Count(world &w) {
  census c;
  for (std::size_t i = 0; i < w.Objects.ActiveSlots(); ++i) {
    world_object *o = w.Objects.ActiveSlot(i);
    if (!o || (o->Flags & OF_Removed)) continue;
    if (unit_object *u = As<unit_object>(o)) {
      c.Dead += u->Health <= 0;
      c.Hidden += u->Health > 0 && (u->Flags & OF_Hidden) != 0;
    }
    const int32_t kind = o->Type->GetKind();
    c.Effects += kind == KIND_Particle || kind == KIND_Emitter;
    c.Shots += kind == KIND_Projectile;
  }
  return c;
}

// "step hash" lines of the world at every check from its step to the last.
std::string HashesOnward(headless_world &h) {
  std::ostringstream out;
  out << h.World->Ticks << " " << h.Hash() << "\n";
  while (h.World->Ticks < SCENE_LastStep) {
    const int next = (h.World->Ticks / SCENE_CheckEvery + 1) * SCENE_CheckEvery;
    h.Run(next - h.World->Ticks);
    out << h.World->Ticks << " " << h.Hash() << "\n";
  }
  return out.str();
}

// The uninterrupted run: saved at the scene's step; its hashes from there.
std::string RunThrough(const std::string &root, const scene &s) {
  headless_world h(std::make_unique<unit_minds>(), 7, s.Size, s.Size);
  EXPECT_EQ(h.Load(Folder(root, s), "level.lvl"), RES_Ok);
  h.Run(s.SaveAt);
  const census c = Count(*h.World);
  EXPECT_GE(c.Dead, s.Least.Dead) << s.Name;
  EXPECT_GE(c.Hidden, s.Least.Hidden) << s.Name;
  EXPECT_GE(c.Effects, s.Least.Effects) << s.Name;
  EXPECT_GE(c.Shots, s.Least.Shots) << s.Name;
  Save(Folder(root, s), *h.World);
  return HashesOnward(h);
}

// The saved world read into a fresh one, whose random positions stand
// elsewhere: its hashes from the load.
std::string RunRestored(const std::string &root, const scene &s) {
  headless_world h(std::make_unique<unit_minds>(), 200, s.Size, s.Size);
  if (h.Load(Folder(root, s) + "/saved", "saved.lvl") != RES_Ok) return "the saved world does not load\n";
  EXPECT_TRUE(table_testing::CheckTable(h.World->Objects)) << s.Name;
  EXPECT_TRUE(world_testing::CheckWorld(*h.World)) << s.Name;
  return HashesOnward(h);
}

} // namespace

TEST(RestoredScenes, ASavedSceneGoesOnAsTheUninterruptedOneInThisProcessAndAnother) {
  BuildTrigTables();
  testing_support::temp_dir dir;
  std::vector<std::string> through;
  for (const scene &s : SCENES) {
    WriteLevel(dir.Path(), s);
    ASSERT_FALSE(HasFatalFailure()) << s.Name;
    through.push_back(RunThrough(dir.Path(), s));
  }
  // The other process reads the saved scenes while this one does.
  testing_support::child_process child;
  ASSERT_TRUE(child.Start({platform::ExecutablePath(), "--gtest_filter=RestoredScenes.ChildRun"},
                          {std::string(SCENE_ChildFolder) + "=" + dir.Path()}, {}, {},
                          dir.File("child.log")));
  for (std::size_t i = 0; i < std::size(SCENES); ++i)
    EXPECT_EQ(RunRestored(dir.Path(), SCENES[i]), through[i]) << SCENES[i].Name;
  ASSERT_EQ(child.Wait(240000), 0) << testing_support::ReadFileBytes(dir.File("child.log"));
  for (std::size_t i = 0; i < std::size(SCENES); ++i)
    EXPECT_EQ(testing_support::ReadFileBytes(Folder(dir.Path(), SCENES[i]) + "/child.txt"), through[i])
        << SCENES[i].Name << " in the other process";
}

// The other process's part: each saved scene of the folder it is given
// read and run, its hashes written beside it.
TEST(RestoredScenes, ChildRun) {
  const char *root = std::getenv(SCENE_ChildFolder);
  if (!root) GTEST_SKIP() << "runs when the scene test starts it";
  BuildTrigTables();
  for (const scene &s : SCENES)
    ASSERT_TRUE(testing_support::WriteFileBytes(Folder(root, s) + "/child.txt", RunRestored(root, s)));
}
