#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <vector>

#include "engine/files/record_io.h"
#include "engine/random_table.h"
#include "engine/result.h"
#include "tests/world/world_fixtures.h"
#include "tools/level_builder/headless_world.h"
#include "world/buildings/building_object.h"
#include "world/buildings/building_type.h"
#include "world/combat/combat_rules.h"
#include "world/units/unit_object.h"

using namespace world_fixtures;

namespace {

seat_record Place(int32_t x, int32_t y, uint32_t mask, uint8_t facing = 0) {
  seat_record s;
  s.OffsetX = fixed(x);
  s.OffsetY = fixed(y);
  s.OffsetZ = fixed(4);
  s.Facing = facing;
  s.Spare = 99;
  s.Mask = mask;
  return s;
}

// A filled building type: a door and two firing places, room for three.
void FillHouse(building_type &t, int32_t typeId = 7) {
  FillType(t, typeId);
  t.Capacity = 3;
  // Differs from the default of 50, so a copy or read that leaves the cover at its default is
  // noticed.
  t.OccupantCover = 35;
  t.Seats.PushBack(Place(10, 40, SEAT_Door, 64));
  t.Seats.PushBack(Place(5, 5, SEAT_Firing, 128));
  t.Seats.PushBack(Place(30, 5, SEAT_Firing | 0x10, 192));
}

void ExpectSameBuildingType(const building_type &a, const building_type &b) {
  ExpectSameType(a, b);
  EXPECT_EQ(a.Capacity, b.Capacity);
  EXPECT_EQ(a.OccupantCover, b.OccupantCover);
  // A fatal check, because the loop below indexes both lists by the size of the first.
  ASSERT_EQ(a.Seats.Size(), b.Seats.Size());
  for (std::size_t i = 0; i < a.Seats.Size(); ++i)
    EXPECT_EQ(a.Seats[i], b.Seats[i]) << "place " << i;
}

int ReadType(const std::vector<uint8_t> &rec, building_type &into) {
  return ReadBytes(rec, [&](file_stream &f) { return into.Read(f); });
}

// A building type that notes the damage of every EV_Hit its buildings get.
class hit_house : public building_type {
public:
  std::unique_ptr<base_type> Clone() const override { return MakeNothrow<hit_house>(*this); }
  int Work(event_arg subject, int event, event_arg a, event_arg b) override {
    if (event == EV_Hit) Hits.push_back(b);
    return building_type::Work(subject, event, a, b);
  }
  std::vector<event_arg> Hits;
};

// A world of 1024 x 1024 px with soldiers, a house of the capacity asked
// for and a crate, all of active types.
struct town {
  explicit town(int32_t capacity = 2) : Headless(0, 1024, 1024) {
    unit_type soldier;
    soldier.SetDefaults();
    soldier.TypeID = 1;
    soldier.Flags = WithClass(soldier.Flags | TF_Active, CLASS_Infantry);
    Soldier = static_cast<unit_type *>(W().Types.Add(soldier));
    hit_house house;
    house.SetDefaults();
    house.TypeID = 2;
    house.Flags |= TF_Active;
    house.Capacity = capacity;
    house.SizeX = house.SizeY = fixed(64);
    house.Seats.PushBack(Place(0, 70, SEAT_Door));
    House = static_cast<hit_house *>(W().Types.Add(house));
    object_type crate;
    crate.SetDefaults();
    crate.TypeID = 3;
    crate.Flags |= TF_Active;
    Crate = static_cast<object_type *>(W().Types.Add(crate));
  }
  world &W() { return *Headless.World; }
  unit_object &Spawn(int32_t side, int x = 200, int y = 200) {
    unit_object *u = As<unit_object>(W().SpawnObject(*Soldier, fixed(x), fixed(y), fixed(0)));
    EXPECT_NE(u, nullptr);
    u->Side = side;
    return *u;
  }
  building_object &Build(int x = 0, int y = 0) {
    building_object *b = As<building_object>(W().SpawnObject(*House, fixed(x), fixed(y), fixed(0)));
    EXPECT_NE(b, nullptr);
    return *b;
  }
  // Removes the object and purges until its slot is free again.
  void Forget(world_object &obj) {
    W().RemoveObject(obj);
    for (int i = 0; i < 40; ++i)
      W().Objects.Purge();
  }

  headless_world Headless;
  // These three point to types held by the world in Headless and are not deleted here.
  unit_type *Soldier;
  hit_house *House;
  object_type *Crate;
};

std::vector<int32_t> IdsOf(const building_object &b) {
  return std::vector<int32_t>(b.Occupants.begin(), b.Occupants.end());
}

} // namespace

TEST(BuildingType, DefaultsCloneAndTheFactory) {
  std::unique_ptr<base_type> made(CreateType(KIND_Building));
  ASSERT_NE(dynamic_cast<building_type *>(made.get()), nullptr);
  EXPECT_EQ(made->GetKind(), KIND_Building);

  building_type t;
  // Starts from junk bits to show that SetDefaults replaces the flags and does not merely add to
  // them.
  t.Flags = 0xFFFFFFF0u;
  t.SetDefaults();
  EXPECT_EQ(Class(t.Flags), uint32_t(CLASS_Building));
  EXPECT_EQ(t.Flags & ~TF_ClassMask, TF_Defaults & ~TF_ClassMask) << "the other bits are the object type's";
  EXPECT_EQ(t.OccupantCover, 50);
  EXPECT_EQ(t.Capacity, 0);
  EXPECT_TRUE(t.Seats.Empty());

  building_type filled;
  FillHouse(filled);
  std::unique_ptr<base_type> cloned = filled.Clone();
  // The cast fails if Clone returned only the base part.
  auto *copy = dynamic_cast<building_type *>(cloned.get());
  ASSERT_NE(copy, nullptr);
  ExpectSameBuildingType(*copy, filled);
}

TEST(BuildingType, RecordsOfEveryVersionAndSpoiledOnesRefused) {
  building_type house;
  FillHouse(house);
  const std::vector<uint8_t> rec = BytesWritten([&](file_stream *f) { EXPECT_EQ(house.Write(*f), RES_Ok); });
  building_type back;
  ASSERT_EQ(ReadType(rec, back), RES_Ok);
  ExpectSameBuildingType(back, house);

  // The older layouts, written field by field.
  const std::vector<uint8_t> typePart =
      BytesWritten([&](file_stream *f) { EXPECT_EQ(house.object_type::Write(*f), RES_Ok); });
  // Version 2 has the type part, the capacity and the seats but no cover; version 1 ends after the
  // type part. The qualified call above writes the object type's part alone, without the fields of
  // building_type.
  const std::vector<uint8_t> v2 = BytesWritten([&](file_stream *f) {
    WriteI32(f, 2);
    FileWrite(f, typePart.data(), unsigned(typePart.size()));
    WriteI32(f, 3);
    WriteSeats(*f, house.Seats);
  });
  const std::vector<uint8_t> v1 = BytesWritten([&](file_stream *f) {
    WriteI32(f, 1);
    FileWrite(f, typePart.data(), unsigned(typePart.size()));
  });
  // What a version lacks must read as zero or empty. The cover is therefore 0 for both, and not
  // the default of 50.
  struct row {
    const char *What;
    const std::vector<uint8_t> &Record;
    int32_t Capacity, Cover;
    std::size_t Seats;
  } rows[] = {{"version 2", v2, 3, 0, 3}, {"version 1", v1, 0, 0, 0}};
  for (const row &r : rows) {
    SCOPED_TRACE(r.What);
    building_type old;
    // The target is filled beforehand, so values left over from before the read would show up as
    // 35, 3 or three seats.
    FillHouse(old, 1);
    ASSERT_EQ(ReadType(r.Record, old), RES_Ok);
    ExpectSameType(old, house);
    EXPECT_EQ(old.Capacity, r.Capacity);
    EXPECT_EQ(old.OccupantCover, r.Cover);
    EXPECT_EQ(old.Seats.Size(), r.Seats);
    ExpectEveryTruncationFails(r.Record, [](file_stream &f) {
      building_type t;
      return t.Read(f);
    });
  }

  for (uint32_t version : {0u, 4u, 0xFFFFFFFFu})
    EXPECT_EQ(ReadType(WithWord(rec, 0, version), back), RES_Version) << version;
  // The seat count is the word after the cover.
  const std::size_t count = rec.size() - 4 - 3 * SEAT_RecordSize;
  // The record holds three seats, so a count of 4 runs out of data. The huge count must be refused
  // in the same way.
  EXPECT_EQ(ReadType(WithWord(rec, count, 4), back), RES_Fail);
  EXPECT_EQ(ReadType(WithWord(rec, count, 0x7FFFFFFF), back), RES_Fail);
  EXPECT_EQ(ReadType(WithWord(rec, 4, 99), back), RES_Fail) << "a spoiled object type part";
  ExpectEveryTruncationFails(rec, [](file_stream &f) {
    building_type t;
    return t.Read(f);
  });
}

TEST(BuildingObject, InitRecordsOfEveryVersionAndClone) {
  test_world w;
  building_type house;
  FillHouse(house);
  w.Hold(house);
  std::unique_ptr<world_object> made(CreateObject(KIND_Building));
  building_object *b = As<building_object>(made.get());
  ASSERT_NE(b, nullptr);
  b->Occupants.PushBack(5);
  ASSERT_EQ(b->Init(&house, fixed(1), fixed(2), fixed(3), &w), RES_Ok);
  EXPECT_TRUE(b->Occupants.Empty());
  EXPECT_EQ(b->CapacityCopy, 3);
  EXPECT_EQ(b->Side, 0);
  object_type crate;
  FillType(crate, 8);
  EXPECT_EQ(building_object().Init(&crate, fixed(0), fixed(0), fixed(0), &w), RES_Fail);

  FillObject(*b, house, w);
  b->CapacityCopy = 11;
  for (int32_t id : {int32_t(0x80000003), 17, -5})
    b->Occupants.PushBack(id);
  const std::vector<uint8_t> rec = BytesWritten([&](file_stream *f) { EXPECT_EQ(b->Write(*f), RES_Ok); });
  auto read = [&](const std::vector<uint8_t> &bytes, building_object &into) {
    into.World = &w;
    return ReadBytes(bytes, [&](file_stream &f) { return into.Read(f); });
  };
  building_object back;
  ASSERT_EQ(read(rec, back), RES_Ok);
  EXPECT_EQ(back.ID, b->ID);
  EXPECT_EQ(back.Type, &house);
  EXPECT_EQ(back.Side, b->Side);
  EXPECT_EQ(back.CapacityCopy, 11);
  EXPECT_EQ(IdsOf(back), IdsOf(*b));
  std::unique_ptr<world_object> copy(b->Clone());
  ASSERT_NE(As<building_object>(copy.get()), nullptr);
  EXPECT_EQ(IdsOf(*As<building_object>(copy.get())), IdsOf(*b));
  EXPECT_EQ(As<building_object>(copy.get())->CapacityCopy, 11);

  // Version 1 ends after CapacityCopy.
  std::vector<uint8_t> v1 = WithWord(rec, 0, 1);
  v1.resize(rec.size() - 4 - 3 * 4);
  back.Occupants.PushBack(1);
  ASSERT_EQ(read(v1, back), RES_Ok);
  EXPECT_TRUE(back.Occupants.Empty());
  EXPECT_EQ(back.CapacityCopy, 11);

  EXPECT_EQ(read(WithWord(rec, 0, 3), back), RES_Version);
  const std::size_t count = rec.size() - 4 - 3 * 4;
  for (uint32_t n : {4u, 0xFFFFFFFFu}) {
    building_object kept;
    kept.Occupants.PushBack(42);
    EXPECT_EQ(read(WithWord(rec, count, n), kept), RES_Fail) << n;
    EXPECT_EQ(IdsOf(kept), std::vector<int32_t>{42}) << "the occupants are taken only whole";
  }
  EXPECT_EQ(read(WithWord(rec, 4, 7), back), RES_Fail) << "a world object part of another version";
  for (const std::vector<uint8_t> *r : {&rec, const_cast<const std::vector<uint8_t> *>(&v1)})
    ExpectEveryTruncationFails(*r, [&](file_stream &f) {
      building_object t;
      t.World = &w;
      return t.Read(f);
    });
}

TEST(BuildingObject, TheTickDropsWhatIsNoLongerALiveOccupantAndAnEmptyBuildingTurnsNeutral) {
  town t;
  building_object &house = t.Build();
  house.Side = 2;
  unit_object &alive = t.Spawn(2), &dying = t.Spawn(2), &gone = t.Spawn(2), &turned = t.Spawn(2),
              &last = t.Spawn(2);
  // An id that belongs to no object, well past those spawned here.
  const int32_t missing = alive.ID + 1000;
  for (int32_t id : {alive.ID, dying.ID, missing, gone.ID, turned.ID, last.ID})
    house.Occupants.PushBack(id);
  // Four entries are to go, each for its own reason: no health, no such object, removed but not
  // purged, and on another side. The remaining two must keep their order.
  dying.Health = 0;
  t.W().RemoveObject(gone);
  turned.Side = 3;
  last.Health = 1; // raw 1 is alive
  house.Tick();
  EXPECT_EQ(IdsOf(house), (std::vector<int32_t>{alive.ID, last.ID}));
  EXPECT_EQ(house.Side, 2);

  // Both die in the same step: both dropped in one tick, neutral at once.
  alive.Health = 0;
  last.Health = 0;
  t.W().Step(1);
  EXPECT_TRUE(house.Occupants.Empty());
  EXPECT_EQ(house.Side, 0);

  // Without occupants a side given from outside does not last a tick.
  house.Side = 4;
  t.W().Step(1);
  EXPECT_EQ(house.Side, 0);
}

TEST(BuildingObject, AnIdWhoseSlotANewObjectTookIsNoOccupant) {
  town t;
  building_object &house = t.Build();
  struct row {
    const char *What;
    bool Unit;
    int32_t Side;
  } rows[] = {
      {"a crate", false, 2},
      {"a soldier of another side", true, 1},
      {"a neutral soldier", true, 0},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.What);
    unit_object &inside = t.Spawn(2);
    // Admitting the soldier gives the empty house side 2, the side the crate in the first row also
    // gets. That crate can thus be rejected only by its kind, and the two soldiers only by their
    // side.
    ASSERT_TRUE(house.Admit(inside));
    const int32_t id = inside.ID;
    t.Forget(inside);
    world_object *taker =
        r.Unit ? &t.Spawn(r.Side) : t.W().SpawnObject(*t.Crate, fixed(300), fixed(300), fixed(0));
    ASSERT_NE(taker, nullptr);
    ASSERT_EQ(taker->ID, id) << "the new object takes the freed slot";
    taker->Side = r.Side;
    EXPECT_EQ(house.ResolveOccupant(id), nullptr);
    // The tick drops the stale id and turns the house neutral, so the next row starts from an
    // empty house.
    house.Tick();
    EXPECT_FALSE(house.Holds(id));
    EXPECT_EQ(house.Side, 0);
    // Frees the slot again for the next row.
    t.Forget(*taker);
  }
  // A soldier of the building's side in the slot is taken for the
  // occupant: kind and side are all an id can be checked by.
  unit_object &inside = t.Spawn(2);
  ASSERT_TRUE(house.Admit(inside));
  EXPECT_EQ(house.ResolveOccupant(inside.ID), &inside);
}

TEST(BuildingObject, ACapacityIsNeverExceededAndAHeldBuildingAdmitsOnlyItsSide) {
  // In the last row the first unit claims the house for side 1, the unit of side 2 is refused, the
  // next two fill it to three and the fifth finds no room. A capacity of 0 or less admits nobody
  // and leaves the house neutral.
  struct row {
    int32_t Capacity;
    std::vector<int32_t> Sides; // of the units arriving, in order
    std::vector<bool> Admitted;
    int32_t SideAfter;
  } rows[] = {
      {1, {1, 1}, {true, false}, 1},
      {0, {1}, {false}, 0},
      {-3, {1}, {false}, 0},
      {3, {1, 2, 1, 1, 1}, {true, false, true, true, false}, 1},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.Capacity);
    town t(r.Capacity);
    building_object &house = t.Build();
    std::vector<bool> admitted;
    for (int32_t side : r.Sides)
      admitted.push_back(house.Admit(t.Spawn(side)));
    EXPECT_EQ(admitted, r.Admitted);
    // A negative capacity counts as 0 for the limit.
    EXPECT_LE(int64_t(house.Occupants.Size()), std::max(r.Capacity, 0));
    EXPECT_EQ(house.Side, r.SideAfter);
  }
  town t(2);
  building_object &house = t.Build();
  unit_object &u = t.Spawn(1);
  EXPECT_TRUE(house.Admit(u));
  // Admitting a unit that is already inside succeeds and leaves the list as it is.
  EXPECT_TRUE(house.Admit(u));
  EXPECT_EQ(house.Occupants.Size(), 1u) << "a unit inside is not counted twice";
  house.Release(u.ID);
  // Releasing an id that is no longer inside must do nothing.
  house.Release(u.ID);
  EXPECT_TRUE(house.Occupants.Empty());
}

TEST(BuildingCombat, ABuildingIsWorthAttackingOnlyWhileItHasOccupants) {
  town t;
  building_object &house = t.Build();
  EXPECT_FALSE(IsTargetable(&house));
  ASSERT_TRUE(house.Admit(t.Spawn(1)));
  EXPECT_TRUE(IsTargetable(&house));
  // The soldier was never released, so here the removal alone makes the house no target.
  t.W().RemoveObject(house);
  EXPECT_FALSE(IsTargetable(&house));
}

TEST(BuildingCombat, AHitPassesWholeToARandomOccupantWhenItGetsPastTheCover) {
  constexpr int FIXTURE_Hits = 256;
  // A draw of 0 fails even against a cover of 0, so that many of the 256 hits are expected to be
  // stopped.
  int zeros = 0;
  for (int32_t r : random_table)
    zeros += r == 0;
  // Covers of 100 and above stop everything and negative ones act like 0. For 50 the band is 32
  // either side of the even half, 128.
  struct row {
    int32_t Cover;
    int Least, Most; // hits that reach an occupant
  } rows[] = {
      {100, 0, 0},
      {250, 0, 0},
      {0, FIXTURE_Hits - zeros, FIXTURE_Hits - zeros}, // all but the draws of 0
      {-40, FIXTURE_Hits - zeros, FIXTURE_Hits - zeros},
      {50, 96, 160},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.Cover);
    town t;
    t.House->OccupantCover = r.Cover;
    building_object &house = t.Build();
    unit_object &a = t.Spawn(1), &b = t.Spawn(1);
    ASSERT_TRUE(house.Admit(a));
    ASSERT_TRUE(house.Admit(b));
    // Both must outlive all 256 hits, or the later ones would have fewer occupants to choose from.
    a.Health = b.Health = 1 << 28;
    // Every row starts at the same place in the random table, so the counts do not depend on
    // earlier tests.
    random_index = 0;
    int reached = 0;
    for (int i = 0; i < FIXTURE_Hits; ++i) {
      // Summed in 64 bits over both occupants, so the loss shows whichever of them was hit.
      const int64_t before = int64_t(a.Health) + b.Health;
      // The three parts add up to 6. An occupant must lose all of it or nothing, never a single
      // part.
      ApplyDamage(&house, nullptr, fixed(3), fixed(2), fixed(1));
      const int64_t lost = before - (int64_t(a.Health) + b.Health);
      EXPECT_TRUE(lost == 0 || lost == fixed(6).Raw) << "the whole damage or none";
      reached += lost != 0;
    }
    EXPECT_GE(reached, r.Least);
    EXPECT_LE(reached, r.Most);
    // Rows where no hit gets through have nobody hurt and skip this check.
    if (r.Least > 0) {
      EXPECT_LT(a.Health, 1 << 28);
      EXPECT_LT(b.Health, 1 << 28) << "both occupants are drawn";
    }
    // The building hears of every hit, including those its cover stops.
    ASSERT_EQ(t.House->Hits.size(), std::size_t(FIXTURE_Hits));
    EXPECT_EQ(t.House->Hits[0], fixed(3).Raw) << "the building is told the first part";
  }
}

TEST(BuildingCombat, AnEmptyBuildingTakesTheHitWithoutADrawAndAStaleOccupantIsSpared) {
  town t;
  t.House->OccupantCover = 0;
  building_object &house = t.Build();
  // Any start would do; the index must still be 9 afterwards, which shows that no random number
  // was used up.
  random_index = 9;
  ApplyDamage(&house, nullptr, fixed(5), fixed(0), fixed(0));
  EXPECT_EQ(random_index, 9);
  EXPECT_EQ(t.House->Hits, std::vector<event_arg>{fixed(5).Raw});

  // The occupant's slot went to an enemy soldier after the purge: the hit
  // that would have gone to the occupant hurts nobody.
  unit_object &inside = t.Spawn(1);
  ASSERT_TRUE(house.Admit(inside));
  const int32_t id = inside.ID;
  // No tick runs from here on, so the house still lists the old id when the hits arrive.
  t.Forget(inside);
  unit_object &enemy = t.Spawn(2);
  // Without the reused slot the test would prove nothing, so this is checked first.
  ASSERT_EQ(enemy.ID, id);
  const int32_t health = enemy.Health;
  random_index = 0;
  // With cover 0 almost every hit gets past it, so 64 of them would surely hurt the enemy if the
  // side were not checked.
  for (int i = 0; i < 64; ++i)
    ApplyDamage(&house, nullptr, fixed(5), fixed(5), fixed(5));
  EXPECT_EQ(enemy.Health, health);
}
