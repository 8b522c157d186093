// The bytes of every record a world saves, pinned. A few scenes (soldiers
// of two hostile sides with orders and behaviours, a tank that a soldier
// boards, a house that one garrisons, items, a smoking camp fire, a mine,
// a mission unit with trigger rules) are written by the level builder,
// loaded and run; at a few step counts the state hash and a checksum of
// each record (world state, object table, type library, each object
// family's records, the orders and the behaviours) are compared with
// tests/control/golden/record_pin.txt. A change of any record's bytes or
// of the world's course shows here with the record it touched. When the
// change is meant, TARMO_UPDATE_GOLDEN=1 rewrites the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "control/behaviours/behaviour.h"
#include "control/orders/movement_orders.h"
#include "control/units/unit_mind.h"
#include "engine/files/crc32.h"
#include "engine/result.h"
#include "engine/trig_tables.h"
#include "tests/control/built_types.h"
#include "tests/testing/build_dirs.h"
#include "tests/testing/temp_dir.h"
#include "tests/world/record_stream.h"
#include "tools/level_builder/headless_world.h"
#include "tools/level_builder/level_builder.h"
#include "world/buildings/building_type.h"
#include "world/items/item_type.h"
#include "world/particles/particle_type.h"
#include "world/units/unit_object.h"
#include "world/units/unit_type.h"
#include "world/vehicles/vehicle_type.h"
#include "world/weapons/ammo_type.h"
#include "world/weapons/weapon_type.h"

namespace fs = std::filesystem;
using world_testing::Written;

namespace {

enum : int32_t {
  PIN_Ground = 1,
  PIN_Soldier = 10,
  PIN_Enemy = 11,
  PIN_Tank = 20,
  PIN_Rifle = 30,
  PIN_Round = 31,
  PIN_Mine = 40,
  PIN_AmmoBox = 41,
  PIN_House = 50,
  PIN_SmokeEmitter = 60,
  PIN_Smoke = 61,
  PIN_Flash = 62,
  PIN_Dust = 63,
  PIN_Control = 90,
};

using built_types::Directional;

void AddSoldier(level_builder &b, int32_t id, const char *name) {
  ASSERT_NE(built_types::AddFighter(b, id, name, PIN_Rifle, 240), nullptr);
}

void AddTank(level_builder &b) {
  auto *t = static_cast<vehicle_type *>(b.AddType(
      KIND_Vehicle, PIN_Tank, "tank", uint32_t(TF_Active) | CLASS_Vehicle | (VEHICLE_Tank << 4), 40, 40, 24));
  ASSERT_NE(t, nullptr);
  Directional(*t, {UA_Stand, UA_Walk, UA_DriveStraight, UA_Fire, UA_DieStanding, UA_Turret});
  t->MaxHealth = 25600 * 4;
  t->Speed = 4608;
  t->SightRange = fixed(300).Raw;
  t->Capabilities = CAP_Move | CAP_Leave;
  t->Capacity = 2;
  t->CrewCover = 80;
  seat_record door;
  door.OffsetX = fixed(20);
  door.OffsetY = fixed(50);
  door.Facing = 64;
  door.Mask = SEAT_Door;
  t->Seats.PushBack(door);
  seat_record inside;
  inside.OffsetX = fixed(20);
  inside.OffsetY = fixed(20);
  t->Seats.PushBack(inside);
}

void AddHouse(level_builder &b) {
  auto *house = static_cast<building_type *>(
      b.AddType(KIND_Building, PIN_House, "house", uint32_t(TF_Active) | CLASS_Building, 64, 64, 40, 1));
  ASSERT_NE(house, nullptr);
  house->Capacity = 2;
  house->OccupantCover = 60;
  auto seat = [&](int x, int y, uint8_t facing, uint32_t mask) {
    house->Seats.PushBack(seat_record::At(x, y, facing, mask));
  };
  seat(32, 74, 64, SEAT_Door);
  seat(16, 48, 64, SEAT_Firing);
  seat(48, 16, 128, SEAT_Firing);
}

void AddArms(level_builder &b) {
  auto *w =
      static_cast<weapon_type *>(b.AddType(KIND_Weapon, PIN_Rifle, "rifle", uint32_t(CLASS_Weapon), 4, 4, 4));
  ASSERT_NE(w, nullptr);
  w->Range = 230;
  w->Magazine = 8;
  w->AmmoPerShot = 1;
  w->ShotDelay = 18;
  w->Accuracy = 75;
  w->AmmoType = PIN_Round;
  w->ImpactEffectType = PIN_Dust;
  w->FlashType = PIN_Flash;
  auto *a = static_cast<ammo_type *>(b.AddType(KIND_Ammo, PIN_Round, "round", uint32_t(CLASS_Ammo), 2, 2, 2));
  ASSERT_NE(a, nullptr);
  a->DamageBlock[DAMAGE_Parts] = 14;
  a->DamageBlock[DAMAGE_Parts + 1] = 8;
  a->DamageBlock[DAMAGE_Parts + 2] = 4;
  auto *mine = static_cast<projectile_type *>(
      b.AddType(KIND_Projectile, PIN_Mine, "mine",
                WithSubclass(WithClass(TF_Active, CLASS_Projectile), FLIGHT_Mine), 8, 8, 2, 1));
  ASSERT_NE(mine, nullptr);
  mine->DamageBlock[DAMAGE_Radius] = 26;
  mine->DamageBlock[DAMAGE_TriggerReach] = 14;
  mine->DamageBlock[DAMAGE_ExplosionType] = PIN_Dust;
  mine->DamageBlock[DAMAGE_Parts] = 90;
  for (int32_t id : {PIN_Flash, PIN_Dust, PIN_Smoke}) {
    const std::string name = "particle" + std::to_string(id);
    ASSERT_NE(b.AddType(KIND_Particle, id, name.c_str(), uint32_t(TF_Active) | CLASS_Scenery, 4, 4, 4, 3),
              nullptr);
  }
  auto *smoke = static_cast<emitter_type *>(
      b.AddType(KIND_Emitter, PIN_SmokeEmitter, "smoke", uint32_t(TF_Active) | CLASS_Scenery, 4, 4, 4));
  ASSERT_NE(smoke, nullptr);
  smoke->Anims.Clear();
  smoke->Anims.PushBack(anim_record(1, 0, 0, ANIM_Cycle));
  smoke->ParticleType = PIN_Smoke;
  smoke->Count = 2;
  smoke->OnTicks = 4;
  smoke->OffTicks = 20;
  smoke->EmitAxis.Set(fixed(0), fixed(0), fixed(1));
  smoke->SpeedMin = fixed::FromRaw(80);
  smoke->SpeedMax = fixed::FromRaw(160);
  smoke->SpeedCone = fixed(25);
  smoke->LifeMin = 40;
  smoke->LifeMax = 60;
  ASSERT_NE(b.AddType(KIND_Item, PIN_AmmoBox, "ammo_box", 0x46, 10, 10, 8, 1), nullptr);
  object_type *control =
      b.AddType(KIND_Unit, PIN_Control, "mission", uint32_t(TF_Active) | TF_Hidden | CLASS_Scenery, 4, 4, 4);
  ASSERT_NE(control, nullptr);
  Directional(*control, {UA_Stand});
}

unit_object *Unit(level_builder &b, int32_t type, int x, int y, int side, uint8_t facing) {
  unit_object *u = As<unit_object>(b.AddObject(type, x, y, 0, side));
  if (u) {
    u->Facing = facing;
    u->Action.UpdateFrame(*u);
  }
  return u;
}

void Behave(unit_object &u, int32_t kind, int32_t target) {
  std::unique_ptr<behaviour> made = CreateBehaviour(kind);
  ASSERT_NE(made, nullptr);
  if (auto *entry = dynamic_cast<behaviour_board *>(made.get())) entry->Target = target;
  if (auto *entry = dynamic_cast<behaviour_enter_building *>(made.get())) entry->Target = target;
  if (auto *pick = dynamic_cast<behaviour_pick_up *>(made.get())) pick->Target = target;
  MindOf(u)->List.Append(std::move(made));
}

trigger_rule Rule(int32_t kind, std::initializer_list<int32_t> params,
                  std::vector<trigger_action> actions = {}, bool negate = false) {
  trigger_rule r;
  r.Kind = kind;
  r.Negate = negate ? 1 : 0;
  int i = 0;
  for (int32_t p : params)
    r.Params[i++] = p;
  r.Actions = std::move(actions);
  return r;
}

trigger_action Action(int32_t kind, std::initializer_list<int32_t> params = {}) {
  trigger_action a;
  a.Kind = kind;
  int i = 0;
  for (int32_t p : params)
    a.Params[i++] = p;
  return a;
}

// The skirmish: two soldiers of side 1, one walking, one boarding the
// tank, one garrisoning the house, one picking up the ammo box; two enemy
// sentries of side 2 within sight; a mine on the walker's way; a camp
// fire's smoke; the mission unit's rules (a countdown that spawns a
// soldier, a death test that ends nothing, an enemies-in-box test).
void BuildSkirmish(const std::string &dir) {
  // Spawning draws from the random table: the level is the same whatever
  // ran before.
  headless_world::SetRandomPosition(7);
  level_builder b(std::make_unique<unit_minds>(), "skirmish", 1024, 1024);
  AddSoldier(b, PIN_Soldier, "soldier");
  AddSoldier(b, PIN_Enemy, "enemy");
  AddTank(b);
  AddHouse(b);
  AddArms(b);
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  b.AddSide(1);
  b.AddSide(2);
  b.SetRelation(1, 2, -1);
  b.SetRelation(2, 1, -1);
  ASSERT_NE(b.AddGround(PIN_Ground, "turf"), nullptr);
  b.CoverWithGround(PIN_Ground);

  world_object *tank = b.AddObject(PIN_Tank, -200, 120, 0, 1);
  world_object *house = b.AddObject(PIN_House, 150, -200, 0, 1);
  world_object *box = b.AddObject(PIN_AmmoBox, -60, -160, 0);
  ASSERT_TRUE(tank && house && box);
  ASSERT_NE(b.AddObject(PIN_Mine, 120, 100, 0, 2), nullptr);
  ASSERT_NE(b.AddObject(PIN_SmokeEmitter, -300, -300, 0), nullptr);

  unit_object *walker = Unit(b, PIN_Soldier, -100, -100, 1, 160);
  unit_object *driver = Unit(b, PIN_Soldier, -160, 60, 1, 160);
  unit_object *keeper = Unit(b, PIN_Soldier, 100, -120, 1, 160);
  unit_object *picker = Unit(b, PIN_Soldier, -40, -120, 1, 160);
  unit_object *enemy1 = Unit(b, PIN_Enemy, 200, 160, 2, 96);
  unit_object *enemy2 = Unit(b, PIN_Enemy, 260, 60, 2, 96);
  unit_object *control = Unit(b, PIN_Control, -500, -500, 0, 0);
  ASSERT_TRUE(walker && driver && keeper && picker && enemy1 && enemy2 && control);
  MindOf(*walker)->Orders.SetOrder(std::make_unique<order_move>(fixed(120), fixed(100)));
  walker->Ammo = 7;
  Behave(*driver, BEHAVIOUR_Board, tank->ID);
  Behave(*keeper, BEHAVIOUR_EnterBuilding, house->ID);
  Behave(*picker, BEHAVIOUR_PickUp, box->ID);

  std::unique_ptr<behaviour> rules = CreateBehaviour(BEHAVIOUR_Trigger);
  ASSERT_NE(rules, nullptr);
  rules->Rules.push_back(Rule(TEST_Countdown, {30, 1 << 30}, {Action(ACT_Spawn, {PIN_Soldier, 0, 0, 1})}));
  rules->Rules.push_back(Rule(TEST_ObjectDead, {enemy1->ID}));
  rules->Rules.push_back(Rule(TEST_Countdown, {0, 50}, {Action(ACT_Reveal, {1})}));
  rules->Rules.push_back(Rule(TEST_EnemiesInBox,
                              {1, fixed(-400).Raw, fixed(-400).Raw, fixed(400).Raw, fixed(400).Raw},
                              {Action(ACT_Message, {1})}, true));
  MindOf(*control)->List.Append(std::move(rules));
  b.AddText(u"pin");
  b.SetScript("-- the skirmish runs on its rules\n");
  ASSERT_EQ(b.Write(dir, "skirmish.lvl"), RES_Ok);
}

// A quiet scene: one soldier walking around a wall of blocked ground, so
// the path finder has work and nothing else moves.
void BuildDetour(const std::string &dir) {
  headless_world::SetRandomPosition(7);
  level_builder b(std::make_unique<unit_minds>(), "detour", 512, 512);
  AddSoldier(b, PIN_Soldier, "soldier");
  AddArms(b);
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  b.AddSide(1);
  ASSERT_NE(b.AddGround(PIN_Ground, "turf"), nullptr);
  ASSERT_NE(b.AddGround(PIN_Ground + 1, "rock", 5), nullptr);
  b.CoverWithGround(PIN_Ground);
  for (int y = -160; y <= 96; y += 32)
    ASSERT_NE(b.AddObject(PIN_Ground + 1, 0, y, -1), nullptr);
  unit_object *walker = Unit(b, PIN_Soldier, -150, 0, 1, 0);
  ASSERT_NE(walker, nullptr);
  MindOf(*walker)->Orders.SetOrder(std::make_unique<order_move>(fixed(150), fixed(10)));
  ASSERT_EQ(b.Write(dir, "detour.lvl"), RES_Ok);
}

std::string Hex(uint32_t v) {
  char s[16];
  std::snprintf(s, sizeof s, "%08x", v);
  return s;
}

std::string Line(const std::string &scene, int step, const std::string &what, const std::string &bytes) {
  return scene + " " + std::to_string(step) + " " + what + " " + std::to_string(bytes.size()) + " " +
         Hex(Crc32(0, bytes.data(), bytes.size())) + "\n";
}

// The type library's record without the types' handles, which are slots
// of the program's handle table and so depend on what ran before.
std::string TypeRecords(const type_library &types) {
  std::string bytes = Written([&](file_stream *f) { EXPECT_EQ(types.Write(*f), RES_Ok); });
  for (const base_type &t : types.TypeList) {
    std::string head;
    for (int32_t v : {1, t.Handle, t.TypeID})
      world_testing::Append32(head, uint32_t(v));
    const std::size_t at = bytes.find(head);
    EXPECT_NE(at, std::string::npos) << t.Name;
    if (at != std::string::npos) world_testing::Put32(bytes, at + 4, 0);
  }
  return bytes;
}

// The pinned lines of the world at this step.
std::string Pins(const std::string &scene, int step, world &w) {
  char hash[32];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(w.StateHash()));
  std::string out = scene + " " + std::to_string(step) + " state " + hash + "\n";
  out += Line(scene, step, "world", Written([&](file_stream *f) { EXPECT_EQ(w.Write(*f), RES_Ok); }));
  out +=
      Line(scene, step, "objects", Written([&](file_stream *f) { EXPECT_EQ(w.Objects.Write(*f), RES_Ok); }));
  out += Line(scene, step, "types", TypeRecords(w.Types));
  std::map<int32_t, std::string> families;
  std::string orders, behaviours;
  auto add = [&](world_object *o) {
    if (!o) return;
    families[o->GetKind()] += Written([&](file_stream *f) { EXPECT_EQ(o->Write(*f), RES_Ok); });
    unit_object *u = As<unit_object>(o);
    if (unit_mind *mind = u ? MindOf(*u) : nullptr) {
      orders += Written([&](file_stream *f) { EXPECT_EQ(mind->Orders.Write(*f), RES_Ok); });
      behaviours += Written([&](file_stream *f) { EXPECT_EQ(mind->List.Write(*f), RES_Ok); });
    }
  };
  for (std::size_t i = 0; i < w.Objects.ActiveSlots(); ++i)
    add(w.Objects.ActiveSlot(i));
  for (std::size_t i = 0; i < w.Objects.OtherSlots(); ++i)
    add(w.Objects.OtherSlot(i));
  for (const auto &[kind, bytes] : families)
    out += Line(scene, step, "kind" + std::to_string(kind), bytes);
  out += Line(scene, step, "orders", orders);
  out += Line(scene, step, "behaviours", behaviours);
  return out;
}

std::string RunScene(const std::string &dir, const char *scene, const char *levelFile,
                     std::initializer_list<int> steps) {
  headless_world h(std::make_unique<unit_minds>(), 7, 1024, 1024);
  EXPECT_EQ(h.Load(dir, levelFile), RES_Ok);
  std::string out;
  int done = 0;
  for (int step : steps) {
    h.Run(step - done);
    done = step;
    out += Pins(scene, step, *h.World);
  }
  return out;
}

std::string AllScenes(const std::string &dir) {
  return RunScene(dir, "skirmish", "skirmish.lvl", {0, 1, 40, 200, 600}) +
         RunScene(dir, "detour", "detour.lvl", {0, 30, 300});
}

} // namespace

TEST(RecordPin, EveryRecordAndStateHashOfTheScenesStaysAsPinned) {
  BuildTrigTables();
  testing_support::temp_dir dir;
  BuildSkirmish(dir.Path());
  BuildDetour(dir.Path());
  ASSERT_FALSE(HasFatalFailure());
  const std::string pins = AllScenes(dir.Path());
  // Determinism first: a second run goes the same way.
  EXPECT_EQ(AllScenes(dir.Path()), pins);
  const fs::path golden = fs::path(testing_support::SourceDir()) / "tests/control/golden/record_pin.txt";
  if (std::getenv("TARMO_UPDATE_GOLDEN")) {
    std::error_code ec;
    fs::create_directories(golden.parent_path(), ec);
    ASSERT_TRUE(testing_support::WriteFileBytes(golden.string(), pins)) << golden;
    return;
  }
  EXPECT_EQ(testing_support::ReadFileBytes(golden.string()), pins)
      << "a record or the world's course changed (" << golden
      << "); when the change is meant, set TARMO_UPDATE_GOLDEN=1 to take it";
}
