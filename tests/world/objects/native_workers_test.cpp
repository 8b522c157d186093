#include "world/objects/native_workers.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <vector>

#include "engine/random_table.h"
#include "engine/trig_tables.h"
#include "tools/level_builder/headless_world.h"
#include "world/objects/object_workers.h"
#include "world/particles/particle_object.h"
#include "world/units/unit_object.h"
#include "world/weapons/weapon_type.h"

namespace {

// A type that records the events its native Work is given, as they come
// (subject, code, arguments), answering a number of its own.
class recording_type : public object_type {
public:
  struct call {
    event_arg Subject;
    int Event;
    event_arg A, B;
  };
  int Work(event_arg subject, int event, event_arg a, event_arg b) override {
    Calls->push_back({subject, event, a, b});
    return 7;
  }
  std::unique_ptr<base_type> Clone() const override { return MakeNothrow<recording_type>(*this); }
  std::vector<call> *Calls = nullptr;
};

// A world that holds the three effect types (particles), a recording type
// (10), a soldier type (11) with a weapon (12) of a magazine of 30, and an
// ammunition box type (13).
struct workers : ::testing::Test {
  workers() : Headless(0, 2048, 2048) {
    BuildTrigTables();
    for (int32_t id : {WORKER_FlashType, WORKER_ExplosionType, WORKER_SmokeType}) {
      particle_type t;
      t.TypeID = id;
      t.SizeX = t.SizeY = t.SizeZ = fixed(4);
      W().Types.Add(t);
    }
    recording_type r;
    r.TypeID = 10;
    r.Calls = &Calls;
    Recording = static_cast<recording_type *>(W().Types.Add(r));
    unit_type soldier;
    soldier.TypeID = 11;
    soldier.Flags = uint32_t(TF_Active) | CLASS_Infantry;
    soldier.SizeX = soldier.SizeY = fixed(12);
    soldier.MaxHealth = 25600;
    soldier.WeaponType = 12;
    Soldier = static_cast<unit_type *>(W().Types.Add(soldier));
    weapon_type gun;
    gun.SetDefaults();
    gun.TypeID = 12;
    gun.Magazine = 30;
    W().Types.Add(gun);
    recording_type box;
    box.TypeID = 13;
    box.Calls = &Calls;
    Box = static_cast<recording_type *>(W().Types.Add(box));
  }
  world &W() { return *Headless.World; }
  // The live particles of a type.
  std::vector<particle_object *> Effects(int32_t typeId) {
    std::vector<particle_object *> found;
    for (std::size_t i = 0; i < W().Objects.OtherSlots(); ++i)
      if (particle_object *p = As<particle_object>(W().Objects.OtherSlot(i));
          p && !(p->Flags & OF_Removed) && p->Type->TypeID == typeId)
        found.push_back(p);
    return found;
  }
  world_object &Thing() {
    auto plain = std::make_unique<world_object>();
    plain->Init(Recording, fixed(100), fixed(-40), fixed(6), &W());
    return *W().AddObject(std::move(plain));
  }
  unit_object &Unit() { return *As<unit_object>(W().SpawnObject(*Soldier, fixed(0), fixed(0), fixed(0))); }

  headless_world Headless;
  std::vector<recording_type::call> Calls;
  recording_type *Recording = nullptr;
  recording_type *Box = nullptr;
  unit_type *Soldier = nullptr;
};

TEST_F(workers, SpawnedObjectsGetTheirFlashOrExplosion) {
  struct row {
    const char *Name;
    int (*Worker)(world &, event_arg, int, event_arg, event_arg);
    int32_t Effect, LifeFrom, LifeTo;
    bool Rising;
  } rows[] = {
      {"gun flash", wrk_GunFlash, WORKER_FlashType, 20, 35, true},
      {"explosion", wrk_Explosion, WORKER_ExplosionType, 30, 45, false},
  };
  for (const row &r : rows) {
    Calls.clear();
    world_object &obj = Thing();
    for (int i = 0; i < 40; ++i)
      EXPECT_EQ(r.Worker(W(), EventArg(&obj), EV_Spawned, 0, 0), 7) << r.Name;
    std::vector<particle_object *> made = Effects(r.Effect);
    ASSERT_EQ(made.size(), 40u) << r.Name;
    bool rose = false;
    for (particle_object *p : made) {
      EXPECT_EQ(p->X, obj.X);
      EXPECT_EQ(p->Y, obj.Y);
      EXPECT_EQ(p->Z, obj.Z);
      EXPECT_EQ(p->LifeTotal, p->LifeLeft);
      EXPECT_GE(p->LifeTotal, r.LifeFrom) << r.Name;
      EXPECT_LE(p->LifeTotal, r.LifeTo) << r.Name;
      EXPECT_GE(p->Velocity.z.Raw, 0);
      EXPECT_LT(p->Velocity.z.Raw, 256);
      rose = rose || p->Velocity.z.Raw > 0;
    }
    EXPECT_EQ(rose, r.Rising) << r.Name;
    // Each event went on to the object's type as it came.
    ASSERT_EQ(Calls.size(), 40u) << r.Name;
    EXPECT_EQ(Calls[0].Subject, EventArg(&obj));
    EXPECT_EQ(Calls[0].Event, EV_Spawned);
    // Later events make nothing and reach the type.
    EXPECT_EQ(r.Worker(W(), EventArg(&obj), EV_Tick, 0, 0), 7);
    EXPECT_EQ(r.Worker(W(), EventArg(&obj), EV_Hit, 0, 5), 7);
    EXPECT_EQ(Effects(r.Effect).size(), 40u) << r.Name;
    EXPECT_EQ(Calls.size(), 42u) << r.Name;
  }
}

TEST_F(workers, EventsAboutRecordsAndTypesGoToTheirOwnType) {
  // A fire event's subject is the fired type and an item event's is the
  // carried record: neither is taken for an object, and each goes on to
  // the type the event names.
  unit_object &shooter = Unit();
  world_object &target = Thing();
  carried_item record;
  record.TypeID = 13;
  item_use use;
  use.User = &shooter;
  struct row {
    const char *Name;
    event_arg Subject;
    int Event;
    event_arg A, B;
    recording_type *Receiver;
  } rows[] = {
      {"fire", EventArg(Recording), EV_Fire, EventArg(&shooter), EventArg(&target), Recording},
      {"use", EventArg(&record), EV_Use, EventArg(&use), EventArg(Box), Box},
      {"carry", EventArg(&record), EV_Carry, EventArg(&shooter), EventArg(Box), Box},
  };
  for (const row &r : rows)
    for (auto worker : {wrk_GunFlash, wrk_Explosion, wrk_Jeep}) {
      Calls.clear();
      EXPECT_EQ(worker(W(), r.Subject, r.Event, r.A, r.B), 7) << r.Name;
      ASSERT_EQ(Calls.size(), 1u) << r.Name;
      EXPECT_EQ(Calls[0].Subject, r.Subject) << r.Name;
      EXPECT_EQ(Calls[0].B, r.B) << r.Name;
    }
  EXPECT_TRUE(Effects(WORKER_FlashType).empty());
  EXPECT_TRUE(Effects(WORKER_SmokeType).empty());
}

TEST_F(workers, AmmoBoxesRefillTheUsersWeapon) {
  unit_object &user = Unit();
  user.Ammo = 3;
  carried_item record;
  record.TypeID = 13;
  item_use use;
  use.User = &user;
  EXPECT_EQ(wrk_AmmoBox(W(), EventArg(&record), EV_Use, EventArg(&use), EventArg(Box)), 1);
  EXPECT_EQ(user.Ammo, 30);
  // Carried, the box stays.
  EXPECT_EQ(wrk_AmmoBox(W(), EventArg(&record), EV_Carry, EventArg(&user), EventArg(Box)), 0);
  // A weapon the level lacks, or a user that is no unit: used up all the
  // same, nothing refilled.
  user.WeaponType = 99;
  user.Ammo = 2;
  EXPECT_EQ(wrk_AmmoBox(W(), EventArg(&record), EV_Use, EventArg(&use), EventArg(Box)), 1);
  EXPECT_EQ(user.Ammo, 2);
  use.User = &Thing();
  EXPECT_EQ(wrk_AmmoBox(W(), EventArg(&record), EV_Use, EventArg(&use), EventArg(Box)), 1);
  EXPECT_EQ(wrk_AmmoBox(W(), EventArg(&record), EV_Use, 0, EventArg(Box)), 1);
  EXPECT_TRUE(Calls.empty());
  // Other events are the object's type's.
  world_object &box = Thing();
  EXPECT_EQ(wrk_AmmoBox(W(), EventArg(&box), EV_Tick, 0, 0), 7);
  EXPECT_EQ(Calls.size(), 1u);
}

TEST_F(workers, DamagedUnitsSmokeEverySixteenthTick) {
  struct row {
    const char *Name;
    int32_t Health;
    bool Hidden;
    std::size_t Puffs;
  } rows[] = {
      {"below a quarter", 6399, false, 4},
      {"at a quarter", 6400, false, 0},
      {"below a quarter, hidden", 100, true, 0},
  };
  for (const row &r : rows) {
    unit_object &u = Unit();
    u.Health = r.Health;
    if (r.Hidden) u.Flags |= OF_Hidden;
    u.TickCount = 5;
    const std::size_t before = Effects(WORKER_SmokeType).size();
    // The unit's own tick counts up after the worker's look.
    for (int i = 0; i < 64; ++i)
      wrk_Jeep(W(), EventArg(&u), EV_Tick, 0, 0);
    EXPECT_EQ(u.TickCount, 69) << r.Name;
    std::vector<particle_object *> puffs = Effects(WORKER_SmokeType);
    ASSERT_EQ(puffs.size() - before, r.Puffs) << r.Name;
    for (std::size_t i = before; i < puffs.size(); ++i) {
      particle_object *p = puffs[i];
      EXPECT_GE(p->X, u.X);
      EXPECT_LT(p->X, u.X + u.SizeX);
      EXPECT_GE(p->Y, u.Y);
      EXPECT_LT(p->Y, u.Y + u.SizeY);
      EXPECT_EQ(p->Z, u.Z + fixed(1));
      EXPECT_GE(p->LifeTotal, 50);
      EXPECT_LE(p->LifeTotal, 65);
      EXPECT_GE(p->Velocity.z, fixed(1));
      EXPECT_LT(p->Velocity.z, fixed(2));
    }
  }
  // An object that is no unit makes no smoke.
  world_object &thing = Thing();
  for (int i = 0; i < 32; ++i)
    wrk_Jeep(W(), EventArg(&thing), EV_Tick, 0, 0);
  EXPECT_EQ(Effects(WORKER_SmokeType).size(), 4u);
}

TEST_F(workers, EffectTypesTheLevelLacksOrThatMakeNoParticlesGiveNothing) {
  // The level's flash is a weapon and its explosion a plain type: nothing
  // is spawned as a particle, and the events still reach the type.
  W().Types.Clear();
  weapon_type flash;
  flash.TypeID = WORKER_FlashType;
  W().Types.Add(flash);
  recording_type plain;
  plain.TypeID = WORKER_ExplosionType;
  plain.Calls = &Calls;
  W().Types.Add(plain);
  recording_type own;
  own.TypeID = 10;
  own.Calls = &Calls;
  Recording = static_cast<recording_type *>(W().Types.Add(own));
  world_object &obj = Thing();
  EXPECT_EQ(wrk_GunFlash(W(), EventArg(&obj), EV_Spawned, 0, 0), 7);
  EXPECT_EQ(W().Objects.ActiveSlots() + W().Objects.OtherSlots(), 1u);
  EXPECT_EQ(wrk_Explosion(W(), EventArg(&obj), EV_Spawned, 0, 0), 7);
  EXPECT_TRUE(Effects(WORKER_ExplosionType).empty());
  EXPECT_EQ(Calls.size(), 2u);
}

TEST_F(workers, ScriptsHandOnlyHandlesOfTheRightKind) {
  object_handles &handles = W().Workers()->Handles;
  world_object &obj = Thing();
  const int32_t object = handles.Open(event_ref::Object, EventArg(&obj));
  const int32_t type = handles.Open(event_ref::Type, EventArg(Recording));
  // A live object handle works as the object.
  EXPECT_EQ(CallNativeWorker(native_worker::GunFlash, W(), object, EV_Spawned, 0, 0), 7);
  EXPECT_EQ(Effects(WORKER_FlashType).size(), 1u);
  ASSERT_EQ(Calls.size(), 1u);
  EXPECT_EQ(Calls[0].Subject, EventArg(&obj));
  // A handle of another kind, a made-up number and the object's address
  // stand for nothing: no effect, and no type to hand the event to.
  const int32_t address = int32_t(EventArg(&obj));
  for (int32_t bogus : {type, object + 100, address, -object})
    EXPECT_EQ(CallNativeWorker(native_worker::GunFlash, W(), bogus, EV_Spawned, 0, 0), 0) << bogus;
  EXPECT_EQ(Effects(WORKER_FlashType).size(), 1u);
  EXPECT_EQ(Calls.size(), 1u);
  // A fire event's subject is a type handle.
  EXPECT_EQ(CallNativeWorker(native_worker::Explosion, W(), type, EV_Fire, 0, 0), 7);
  EXPECT_EQ(Calls.back().Subject, EventArg(Recording));
  // An ammunition box's use through handles: the record, the use and the
  // type.
  unit_object &user = Unit();
  user.Ammo = 1;
  carried_item record;
  item_use use;
  use.User = &user;
  const int32_t h = handles.Open(event_ref::ItemRecord, EventArg(&record));
  const int32_t u = handles.Open(event_ref::UseRecord, EventArg(&use));
  const int32_t t = handles.Open(event_ref::Type, EventArg(Box));
  EXPECT_EQ(CallNativeWorker(native_worker::AmmoBox, W(), h, EV_Use, u, t), 1);
  EXPECT_EQ(user.Ammo, 30);
  // Once closed, the handles are gone.
  handles.CloseFrom(object);
  EXPECT_EQ(CallNativeWorker(native_worker::GunFlash, W(), object, EV_Spawned, 0, 0), 0);
  EXPECT_EQ(Effects(WORKER_FlashType).size(), 1u);
}

} // namespace
