#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "control/behaviours/behaviour.h"
#include "control/orders/combat_orders.h"
#include "control/orders/movement_orders.h"
#include "engine/files/file_stream.h"
#include "engine/result.h"
#include "tests/control/units/unit_fixtures.h"
#include "tests/graphics/memory_stream.h"
#include "world/combat/combat_rules.h"
#include "world/items/item_object.h"
#include "world/items/item_type.h"
#include "world/vehicles/vehicle_object.h"
#include "world/vehicles/vehicle_type.h"
#include "world/weapons/ammo_type.h"

using namespace unit_fixtures;

namespace {

constexpr int32_t FIXTURE_MedicType = 1;
constexpr int32_t FIXTURE_SapperType = 2;
constexpr int32_t FIXTURE_MedkitType = 3;
constexpr int32_t FIXTURE_MineType = 4;
constexpr int32_t FIXTURE_CrateType = 5;
constexpr int32_t FIXTURE_RockType = 6;
constexpr int32_t FIXTURE_JeepType = 7;
// A mine's type flags: an active projectile flying as a mine.
const uint32_t FIXTURE_MineFlags = WithSubclass(WithClass(TF_Active, CLASS_Projectile), FLIGHT_Mine);

// A squad's support soldiers on a headless world, walking 2 px a step:
// medics that treat and repair from 20 px, and sappers that lay and clear
// mines from 24 px after 3 steps and search 100 px around a point for
// mines (the type's entries for the two tasks overlap). Items to pick up,
// mines, and active and passive scenery.
struct support_world {
  support_world() {
    for (int32_t id : {FIXTURE_MedicType, FIXTURE_SapperType}) {
      unit_type &soldier = World.Hold(MakeInfantry(id));
      soldier.Speed = 5120;
      soldier.MaxHealth = 1000;
      if (id == FIXTURE_MedicType) {
        soldier.Params[PARAM_TreatReach] = 20;
        Medic = &soldier;
        continue;
      }
      soldier.Params[PARAM_MineDelay] = 3;
      soldier.Params[PARAM_MineReach] = 24;
      soldier.Params[PARAM_MineType] = FIXTURE_MineType;
      soldier.Params[PARAM_SearchReach] = 100;
      Sapper = &soldier;
    }
    auto medkit = std::make_unique<item_type>();
    medkit->SetDefaults();
    medkit->TypeID = FIXTURE_MedkitType;
    medkit->Flags = (medkit->Flags & ~0xFFu) | 0x46;
    medkit->SizeX = medkit->SizeY = medkit->SizeZ = fixed(8);
    Medkit = &World.Hold(std::move(medkit));
    auto mine = std::make_unique<projectile_type>();
    mine->SetDefaults();
    mine->TypeID = FIXTURE_MineType;
    mine->Flags = FIXTURE_MineFlags;
    mine->SizeX = mine->SizeY = mine->SizeZ = fixed(6);
    mine->DamageBlock[DAMAGE_TriggerReach] = 4;
    Mine = &World.Hold(std::move(mine));
    auto jeep = std::make_unique<vehicle_type>();
    jeep->SetDefaults();
    jeep->TypeID = FIXTURE_JeepType;
    jeep->Flags = WithSubclass(jeep->Flags | TF_Active, VEHICLE_Car);
    jeep->SizeX = jeep->SizeY = fixed(40);
    jeep->SizeZ = fixed(20);
    jeep->MaxHealth = 2000;
    jeep->Capacity = 2;
    Jeep = &World.Hold(std::move(jeep));
    auto crate = std::make_unique<object_type>();
    crate->TypeID = FIXTURE_CrateType;
    crate->Flags = uint32_t(TF_Active) | CLASS_Scenery;
    crate->SizeX = crate->SizeY = crate->SizeZ = fixed(8);
    Crate = &World.Hold(std::move(crate));
    auto rock = std::make_unique<object_type>();
    rock->TypeID = FIXTURE_RockType;
    rock->Flags = CLASS_Scenery;
    rock->SizeX = rock->SizeY = rock->SizeZ = fixed(8);
    Rock = &World.Hold(std::move(rock));
  }

  unit_object &Unit(unit_type &type, int x, int y, int side = 1) {
    unit_object &u = World.Spawn(type, x, y);
    u.Side = side;
    MindOf(u)->List.Clear();
    return u;
  }
  world_object &Place(object_type &type, int x, int y) {
    world_object *o = World.SpawnObject(&type, fixed(x), fixed(y), fixed(0));
    EXPECT_NE(o, nullptr);
    return *o;
  }
  // Gives the unit the behaviour as its only one; the list's copy.
  template <typename T> T &Give(unit_object &u, std::unique_ptr<T> b) {
    behaviour_list &list = MindOf(u)->List;
    list.Clear();
    EXPECT_TRUE(list.Append(std::move(b)));
    return static_cast<T &>(*list.Running());
  }
  static bool Runs(unit_object &u, int32_t kind) {
    const behaviour *b = MindOf(u)->List.Running();
    return b && b->GetKind() == kind;
  }
  // Steps while the unit runs a behaviour of the kind, at most n steps: the
  // steps taken.
  int StepWhile(unit_object &u, int32_t kind, int n) {
    int steps = 0;
    while (steps < n && Runs(u, kind)) {
      World.Step();
      ++steps;
    }
    return steps;
  }
  // The live mines on the map.
  std::vector<world_object *> Mines() {
    object_array<world_object> found;
    box3d all = World.Bounds();
    World.Grid().Query(all, found, TF_Active | 0xFF, FIXTURE_MineFlags);
    return std::vector<world_object *>(found.begin(), found.end());
  }

  mini_world World{64, 64};
  unit_type *Medic, *Sapper;
  item_type *Medkit;
  object_type *Mine, *Crate, *Rock;
  vehicle_type *Jeep;
};

struct Support : ::testing::Test, support_world {};

template <typename T> std::unique_ptr<T> Targeting(int32_t target) {
  auto b = std::make_unique<T>();
  b->Target = target;
  return b;
}
template <typename T> std::unique_ptr<T> AtPoint(int x, int y) {
  auto b = std::make_unique<T>();
  b->Point = point2d(fixed(x), fixed(y));
  return b;
}

} // namespace

// The picker walks to the item, takes it within 32 px and stands idle.
TEST_F(Support, APickerWalksToTheItemAndTakesIt) {
  unit_object &u = Unit(*Medic, -200, 0);
  world_object &item = Place(*Medkit, 100, 40);
  Give(u, Targeting<behaviour_pick_up>(item.ID));
  World.Step();
  const auto *walk = dynamic_cast<const order_move_to_object *>(OrdersOf(u).Current());
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->ObjectID, item.ID);
  EXPECT_EQ(walk->Target.x, fixed(104)); // the item's centre
  EXPECT_LT(StepWhile(u, BEHAVIOUR_PickUp, 400), 400);
  EXPECT_TRUE(item.Flags & OF_Removed);
  ASSERT_EQ(u.Items.Size(), 1u);
  EXPECT_EQ(u.Items[0].TypeID, FIXTURE_MedkitType);
  EXPECT_LE(ObjectDistance(u, item), fixed(32));
  EXPECT_EQ(OrdersOf(u).CurrentKind(), ORDER_Idle);
}

// What ends a pick-up at once, the unit left where it stood.
TEST_F(Support, APickUpEndsAtOnceWithoutAnItemToTake) {
  world_object &crate = Place(*Crate, 60, 0);
  world_object &taken = Place(*Medkit, 80, 0);
  World.RemoveObject(taken);
  world_object &lying = Place(*Medkit, 100, 0);
  struct end_case {
    const char *Name;
    int32_t Target;
    bool Dead;
  } cases[] = {
      {"no target", 0, false},
      {"not an item", crate.ID, false},
      {"taken already", taken.ID, false},
      {"the unit is dead", lying.ID, true},
  };
  for (const end_case &c : cases) {
    unit_object &u = Unit(*Medic, -100, 0);
    if (c.Dead) u.Health = 0;
    Give(u, Targeting<behaviour_pick_up>(c.Target));
    MindOf(u)->UpdateBehaviours(u);
    EXPECT_FALSE(Runs(u, BEHAVIOUR_PickUp)) << c.Name;
    EXPECT_NE(OrdersOf(u).CurrentKind(), ORDER_MoveToObject) << c.Name;
    World.RemoveObject(u);
  }
  EXPECT_FALSE(lying.Flags & OF_Removed);
}

// A unit that carries eight usable items reaches the item, is refused, and
// is done; the item stays on the map.
TEST_F(Support, AFullPickerLeavesTheItemLying) {
  unit_object &u = Unit(*Medic, 0, 0);
  for (int i = 0; i < 8; ++i)
    u.Items.PushBack({FIXTURE_MedkitType, {}});
  world_object &item = Place(*Medkit, 20, 0);
  Give(u, Targeting<behaviour_pick_up>(item.ID));
  EXPECT_LT(StepWhile(u, BEHAVIOUR_PickUp, 100), 100);
  EXPECT_FALSE(item.Flags & OF_Removed);
  EXPECT_EQ(u.Items.Size(), 8u);
}

// The id of an item taken away names, once its slot is purged and taken
// again, a newer object: the picker does not walk to that one.
TEST_F(Support, APickerDoesNotFollowAStaleIdToANewerObject) {
  unit_object &u = Unit(*Medic, -200, 0);
  world_object &item = Place(*Medkit, 200, 0);
  const int32_t id = item.ID;
  Give(u, Targeting<behaviour_pick_up>(id));
  World.Step();
  ASSERT_TRUE(Runs(u, BEHAVIOUR_PickUp));
  // Taken away and purged between two of the picker's steps.
  World.RemoveObject(item);
  for (int i = 0; i < 33; ++i)
    World.Objects().Purge();
  world_object &newer = Place(*Rock, 150, 0);
  ASSERT_EQ(newer.ID, id);
  World.Step();
  EXPECT_FALSE(Runs(u, BEHAVIOUR_PickUp));
}

// Treating and repairing: the worker walks up to the patient, then works
// on it from within 20 px until it is whole; the work order names the
// patient and its side.
TEST_F(Support, TreatAndRepairWorkOnThePatientUntilItIsWhole) {
  struct tend_case {
    int32_t Kind;
    int32_t Order;
  } cases[] = {{BEHAVIOUR_Treat, ORDER_Treat}, {BEHAVIOUR_Repair, ORDER_Repair}};
  for (const tend_case &c : cases) {
    SCOPED_TRACE(c.Kind);
    unit_object &worker = Unit(*Medic, -150, 0);
    unit_object &patient = Unit(*Medic, 100, 60, 2);
    patient.Health = 900;
    std::unique_ptr<behaviour> b;
    if (c.Kind == BEHAVIOUR_Treat)
      b = Targeting<behaviour_treat>(patient.ID);
    else
      b = Targeting<behaviour_repair>(patient.ID);
    MindOf(worker)->List.Append(std::move(b));
    World.Step();
    EXPECT_EQ(OrdersOf(worker).CurrentKind(), ORDER_MoveToObject);
    bool worked = false;
    for (int i = 0; i < 2000 && Runs(worker, c.Kind); ++i) {
      World.Step();
      if (const auto *work = dynamic_cast<const order_treat *>(OrdersOf(worker).Current())) {
        EXPECT_EQ(work->GetKind(), c.Order);
        EXPECT_EQ(work->TargetID, patient.ID);
        EXPECT_EQ(work->Side, 2);
        EXPECT_LE(ObjectDistance(worker, patient), fixed(20));
        worked = true;
      }
    }
    EXPECT_TRUE(worked);
    EXPECT_FALSE(Runs(worker, c.Kind));
    EXPECT_EQ(patient.Health, 1000);
    World.RemoveObject(worker);
    World.RemoveObject(patient);
  }
}

// A damaged vehicle, empty and so neutral, is repaired to full.
TEST_F(Support, ARepairerMendsADamagedVehicle) {
  vehicle_object *jeep = As<vehicle_object>(World.SpawnObject(Jeep, fixed(100), fixed(0), fixed(0)));
  ASSERT_NE(jeep, nullptr);
  jeep->Health = 1800;
  unit_object &u = Unit(*Medic, -150, 10);
  Give(u, Targeting<behaviour_repair>(jeep->ID));
  bool repaired = false;
  for (int i = 0; i < 2000 && Runs(u, BEHAVIOUR_Repair); ++i) {
    World.Step();
    repaired = repaired || OrdersOf(u).CurrentKind() == ORDER_Repair;
  }
  EXPECT_TRUE(repaired);
  EXPECT_FALSE(Runs(u, BEHAVIOUR_Repair));
  EXPECT_EQ(jeep->Health, 2000);
}

// What ends a treatment at once: a whole, dead or missing patient, or one
// whose id now names something that is no unit; the side is not asked.
TEST_F(Support, ATreatmentEndsWithoutAPatientToTreat) {
  unit_object &whole = Unit(*Medic, 50, 0, 3);
  unit_object &dead = Unit(*Medic, 60, 30);
  dead.Health = 0;
  world_object &crate = Place(*Crate, 70, -30);
  unit_object &enemy = Unit(*Medic, 80, 60, 2);
  enemy.Health = 10;
  struct end_case {
    const char *Name;
    int32_t Target;
    bool Ends;
  } cases[] = {
      {"whole", whole.ID, true},
      {"dead", dead.ID, true},
      {"missing", 0, true},
      {"no unit", crate.ID, true},
      {"an enemy's wounded", enemy.ID, false},
  };
  for (const end_case &c : cases) {
    unit_object &u = Unit(*Medic, -100, 0);
    Give(u, Targeting<behaviour_treat>(c.Target));
    MindOf(u)->UpdateBehaviours(u);
    EXPECT_EQ(Runs(u, BEHAVIOUR_Treat), !c.Ends) << c.Name;
    World.RemoveObject(u);
  }
}

// A patient that walks off while treated is followed: the treat order gives
// way to a new approach, then a new treat order.
TEST_F(Support, APatientThatMovesOffIsApproachedAgain) {
  unit_object &medic = Unit(*Medic, 0, 0);
  unit_object &patient = Unit(*Medic, 20, 0);
  patient.Health = 100;
  Give(medic, Targeting<behaviour_treat>(patient.ID));
  World.Steps(3);
  ASSERT_EQ(OrdersOf(medic).CurrentKind(), ORDER_Treat);
  World.Grid().Move(patient, fixed(200), fixed(0), fixed(0));
  std::vector<int32_t> kinds;
  for (int i = 0; i < 300 && kinds.size() < 3; ++i) {
    World.Step();
    const int32_t kind = OrdersOf(medic).CurrentKind();
    if (kinds.empty() || kinds.back() != kind) kinds.push_back(kind);
  }
  EXPECT_EQ(kinds, (std::vector<int32_t>{ORDER_Treat, ORDER_MoveToObject, ORDER_Treat}));
  // A patient that dies ends the treatment.
  patient.Health = 0;
  World.Step();
  EXPECT_FALSE(Runs(medic, BEHAVIOUR_Treat));
}

// The sapper walks to within 24 px of the point, lays a mine of its side
// there (using up four rounds) and is done; without ammunition it ends at
// once.
TEST_F(Support, ASapperWalksToThePointAndLaysAMine) {
  unit_object &u = Unit(*Sapper, -200, 0);
  u.Ammo = 6;
  Give(u, AtPoint<behaviour_lay_mine>(100, 50));
  EXPECT_LT(StepWhile(u, BEHAVIOUR_LayMine, 500), 500);
  const std::vector<world_object *> mines = Mines();
  ASSERT_EQ(mines.size(), 1u);
  EXPECT_EQ(mines[0]->X, fixed(100));
  EXPECT_EQ(mines[0]->Y, fixed(50));
  EXPECT_EQ(mines[0]->Side, 1);
  EXPECT_EQ(u.Ammo, 2);
  EXPECT_LE(DistanceToPoint(u, fixed(100), fixed(50)), fixed(24));

  unit_object &empty = Unit(*Sapper, 0, 100);
  empty.Ammo = 0;
  Give(empty, AtPoint<behaviour_lay_mine>(100, 50));
  MindOf(empty)->UpdateBehaviours(empty);
  EXPECT_FALSE(Runs(empty, BEHAVIOUR_LayMine));
}

// A sapper whose walk is replaced by another walk keeps walking; one whose
// walk is gone sets off for the point again.
TEST_F(Support, ASapperWalksAgainOnlyWhenItsWalkIsGone) {
  unit_object &u = Unit(*Sapper, -300, 0);
  u.Ammo = 4;
  behaviour_lay_mine &lay = Give(u, AtPoint<behaviour_lay_mine>(300, 0));
  World.Step();
  ASSERT_EQ(lay.State, SUPPORT_ClosingIn);
  OrdersOf(u).SetOrder(std::make_unique<order_move>(fixed(-300), fixed(200)));
  World.Step();
  EXPECT_EQ(lay.State, SUPPORT_ClosingIn);
  EXPECT_EQ(static_cast<const order_move *>(OrdersOf(u).Current())->Target.y, fixed(200));
  OrdersOf(u).Clear();
  World.Steps(2);
  const auto *walk = dynamic_cast<const order_move *>(OrdersOf(u).Current());
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->Target.x, fixed(300));
}

// Two hidden mines around the point: the clearer walks there, uncovers
// both, clears the one nearer to where it stands, then the other, and is
// done. A third mine outside the search stays.
TEST_F(Support, AClearerUncoversAndClearsTheNearestMineFirst) {
  world_object &beyond = Place(*Mine, 400, 0);
  const int32_t far = Place(*Mine, 250, 60).ID;
  const int32_t near = Place(*Mine, 170, -40).ID;
  beyond.Flags |= OF_Hidden;
  for (int32_t id : {far, near})
    World.Objects().GetObject(id)->Flags |= OF_Hidden;
  unit_object &u = Unit(*Sapper, -200, 0);
  u.Ammo = 1;
  Give(u, AtPoint<behaviour_clear_mines>(220, 0));
  // The mines in the order they went, each looked up by its id (a cleared
  // one is purged a while later).
  std::vector<int32_t> cleared;
  bool uncovered = false;
  for (int i = 0; i < 1500 && Runs(u, BEHAVIOUR_ClearMines); ++i) {
    World.Step();
    const world_object *f = World.Objects().GetObject(far), *n = World.Objects().GetObject(near);
    if (!uncovered && f && n && !(f->Flags & OF_Hidden) && !(n->Flags & OF_Hidden)) {
      uncovered = true;
      EXPECT_LE(DistanceToPoint(u, fixed(220), fixed(0)), fixed(100));
    }
    for (int32_t id : {far, near})
      if (!World.Objects().GetObject(id) && std::find(cleared.begin(), cleared.end(), id) == cleared.end())
        cleared.push_back(id);
  }
  EXPECT_FALSE(Runs(u, BEHAVIOUR_ClearMines));
  EXPECT_TRUE(uncovered);
  EXPECT_EQ(cleared, (std::vector<int32_t>{near, far}));
  EXPECT_FALSE(beyond.Flags & OF_Removed);
  EXPECT_TRUE(beyond.Flags & OF_Hidden);
}

// Without mines around the point the clearer waits there, looking every
// step, until its rules end the behaviour.
TEST_F(Support, AClearerWaitsAtAPointWithoutMines) {
  unit_object &u = Unit(*Sapper, -200, 0);
  behaviour_clear_mines &clear = Give(u, AtPoint<behaviour_clear_mines>(0, 0));
  EXPECT_EQ(StepWhile(u, BEHAVIOUR_ClearMines, 300), 300);
  EXPECT_EQ(clear.State, CLEAR_Uncover);
  EXPECT_LE(DistanceToPoint(u, fixed(0), fixed(0)), fixed(100));
  // A mine that appears there is found.
  Place(*Mine, 30, 30);
  World.Steps(2);
  EXPECT_GE(clear.State, CLEAR_Go);
}

// A mine cleared by someone else while the clearer walks to it, whose slot
// a newer object then takes with the same id: the clearer chooses again
// and is done, giving no clear order for the newer object.
TEST_F(Support, AClearerDoesNotClearANewerObjectUnderAStaleId) {
  world_object &mine = Place(*Mine, 80, 0);
  unit_object &u = Unit(*Sapper, 0, 0);
  u.Ammo = 1;
  behaviour_clear_mines &clear = Give(u, AtPoint<behaviour_clear_mines>(0, 0));
  for (int i = 0; i < 10 && clear.State != CLEAR_WalkToMine; ++i)
    World.Step();
  ASSERT_EQ(clear.State, CLEAR_WalkToMine);
  // Cleared by someone else and purged between two of the clearer's
  // steps; the newer object lies within its reach.
  const int32_t id = mine.ID;
  World.RemoveObject(mine);
  for (int i = 0; i < 33; ++i)
    World.Objects().Purge();
  world_object &newer = Place(*Crate, u.X.ToInt() + 8, u.Y.ToInt());
  ASSERT_EQ(newer.ID, id);
  StepWhile(u, BEHAVIOUR_ClearMines, 10);
  EXPECT_FALSE(Runs(u, BEHAVIOUR_ClearMines));
  World.Steps(10);
  EXPECT_FALSE(newer.Flags & OF_Removed);
}

// The support behaviours' records keep their fields; another version is
// refused and every shortened record too.
TEST(SupportRecords, FieldsRoundTrip) {
  behaviour_pick_up pick;
  pick.State = 1;
  pick.Target = 77;
  behaviour_repair repair;
  repair.State = SUPPORT_Working;
  repair.Target = -5;
  behaviour_lay_mine lay;
  lay.State = 2;
  lay.Point = point2d(fixed(-40), fixed::FromRaw(12345));
  behaviour_clear_mines clear;
  clear.State = CLEAR_WalkToMine;
  clear.Point = point2d(fixed(300), fixed(-7));
  clear.Mine = int32_t(0x80000004u);
  const behaviour *kinds[] = {&pick, &repair, &lay, &clear};
  for (const behaviour *b : kinds) {
    SCOPED_TRACE(b->GetKind());
    const std::vector<uint8_t> bytes =
        sprite_fixtures::BytesWritten([&](file_stream *f) { EXPECT_EQ(b->Write(*f), RES_Ok); });
    std::unique_ptr<behaviour> back = CreateBehaviour(b->GetKind());
    file_stream *f = sprite_fixtures::StreamOf(bytes);
    ASSERT_EQ(back->Read(*f), RES_Ok);
    FileClose(f);
    EXPECT_EQ(sprite_fixtures::BytesWritten([&](file_stream *o) { back->Write(*o); }), bytes);
    std::vector<uint8_t> other = bytes;
    other[0] = 2;
    f = sprite_fixtures::StreamOf(other);
    EXPECT_EQ(back->Read(*f), RES_Version);
    FileClose(f);
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      f = sprite_fixtures::StreamOf(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n)));
      EXPECT_NE(CreateBehaviour(b->GetKind())->Read(*f), RES_Ok) << n;
      FileClose(f);
    }
  }
}

// A squad at its support work, run twice from the same start, ends in the
// same state.
TEST(SupportDeterminism, TheSameWorkRunsTheSameTwice) {
  uint64_t hashes[2];
  for (uint64_t &hash : hashes) {
    headless_world::SetRandomPosition(0);
    support_world s;
    unit_object &picker = s.Unit(*s.Medic, -300, -200);
    unit_object &medic = s.Unit(*s.Medic, -300, 0);
    unit_object &patient = s.Unit(*s.Medic, -100, 40);
    patient.Health = 950;
    unit_object &sapper = s.Unit(*s.Sapper, -300, 200);
    sapper.Ammo = 8;
    unit_object &clearer = s.Unit(*s.Sapper, 300, 0);
    clearer.Ammo = 1;
    world_object &item = s.Place(*s.Medkit, 0, -180);
    s.Place(*s.Mine, 150, 100);
    s.Place(*s.Mine, 100, -50);
    s.Give(picker, Targeting<behaviour_pick_up>(item.ID));
    s.Give(medic, Targeting<behaviour_treat>(patient.ID));
    s.Give(sapper, AtPoint<behaviour_lay_mine>(0, 220));
    s.Give(clearer, AtPoint<behaviour_clear_mines>(120, 0));
    s.World.Steps(600);
    EXPECT_EQ(picker.Items.Size(), 1u);
    EXPECT_EQ(patient.Health, 1000);
    EXPECT_LT(sapper.Ammo, 8);
    hash = s.World.StateHash();
  }
  EXPECT_EQ(hashes[0], hashes[1]);
}
