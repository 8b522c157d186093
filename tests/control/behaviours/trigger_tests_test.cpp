#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "control/behaviours/behaviour.h"
#include "control/behaviours/trigger_rule.h"
#include "tests/control/behaviours/behaviour_fixtures.h"
#include "tests/control/units/unit_fixtures.h"
#include "tests/control/vehicles/vehicle_fixtures.h"
#include "world/buildings/building_object.h"
#include "world/buildings/building_type.h"
#include "world/sides/fog_map.h"

using namespace unit_fixtures;

namespace {

constexpr int32_t FIXTURE_Rifleman = 1, FIXTURE_Variant = 2, FIXTURE_Crate = 3, FIXTURE_Medkit = 4;
constexpr int32_t FIXTURE_NeverUsed = 12345;

// Whole pixels to world units.
constexpr int32_t Px(int32_t px) {
  // Px(80) is 20480. Rule parameters and SightRange take these raw units, while Soldier and
  // World.Spawn take whole pixels.
  return px * 256;
}

// A unit as rules see it: the unit object in its world, and nothing more.
class rule_owner : public behaviour_unit {
public:
  // Neither the unit nor the world is owned, so both must outlive the owner. The world may be
  // null, which stands for a unit outside any world.
  rule_owner(unit_object &unit, world *host) : Unit(unit), Host(host) {}
  world_object &Object() override { return Unit; }
  world *World() override { return Host; }
  bool IsDead() const override { return Unit.Health < 1; }
  behaviour_list &Behaviours() override { return List; }
  order_slot *OrderSlot() override { return nullptr; }
  // Id 0 means the owner itself. Any other id gets null here, so a case that names another object
  // by its id and expects it to be found does not get it from this method.
  behaviour_unit *FindUnit(int32_t id) override { return id == 0 ? this : nullptr; }
  mission_front *Front() override { return nullptr; }
  object_array<world_object> &SearchList() override { return Found; }

  unit_object &Unit;
  world *Host;
  behaviour_list List;
  // Kept as a member because SearchList hands out a reference that must stay valid after the call.
  object_array<world_object> Found;
};

// On a world of 1024 px centred on the origin, sides 1 and 2 hostile and
// side 3 neutral toward both: the unit (a rifleman of side 1 at the origin,
// 12 x 12 px, seeing 100 px), an enemy 60 px east of it, another far to
// the south-east, an infantry variant of side 3 far to the north-west and
// a crate (neither active nor infantry) 200 px north.
struct TriggerTests : ::testing::Test {
  TriggerTests() {
    unit_type &rifleman = World.Hold(MakeInfantry(FIXTURE_Rifleman));
    // Replaces the flags MakeInfantry set, so that riflemen differ in flags from the variant
    // below, which keeps its own.
    rifleman.Flags = uint32_t(TF_Active) | CLASS_Infantry;
    unit_type &variant = World.Hold(MakeInfantry(FIXTURE_Variant));
    // The variant cases rest on this low byte of the flags. If the defaults of MakeInfantry
    // change, it shows here first and not as an odd answer further down.
    EXPECT_EQ(variant.Flags & 0xFF, 0x13u);
    auto crate = std::make_unique<object_type>();
    crate->TypeID = FIXTURE_Crate;
    crate->Flags = CLASS_Scenery;
    crate->SizeX = crate->SizeY = crate->SizeZ = fixed(16);
    World.Hold(std::move(crate));
    World.Hold(MakeItem(FIXTURE_Medkit));
    // 64 cells of 16 px cover the 1024 px of the world, so an object's cell exists on the maps of
    // all three sides.
    for (int32_t side : {1, 2, 3})
      World.W().Sides.Maps.emplace_back(64, 64).SideId = side;
    // The entry of side s has index s - 1, and -1 means hostile. With three rows, a side such as 9
    // has no entry, which the hostile cases use.
    World.W().Sides.Relations = {{0, -1, 0}, {-1, 0, 0}, {0, 0, 0}};

    Unit = &Soldier(rifleman, 0, 0, 1);
    // Lies between the reaches the cases use: inside 80 px and the default sight of 100 px,
    // outside 30 px.
    Enemy = &Soldier(rifleman, 60, 0, 2);
    FarEnemy = &Soldier(rifleman, 300, 300, 2);
    // 300 px away on each axis is about 424 px in a straight line, yet the cases expect it in
    // sight over 400 px. Sight therefore reaches as far along each axis, as a square and not as a
    // circle.
    Variant = &Soldier(variant, -300, -300, 3);
    Crate = World.SpawnObject(World.FindType(FIXTURE_Crate), fixed(0), fixed(-200), fixed(0));
    // Comes last because the owner binds a reference to the unit, which has to be spawned by then.
    Owner = std::make_unique<rule_owner>(*Unit, &World.W());
  }

  unit_object &Soldier(unit_type &type, int x, int y, int32_t side) {
    unit_object &u = World.Spawn(type, x, y);
    u.Side = side;
    return u;
  }
  // Puts one rule to the owner in the world as it stands, without a step. A caller may give at
  // most TRIGGER_RuleParams values, since they are copied in order from slot 0.
  bool Test(int32_t kind, std::initializer_list<int32_t> params, bool negate = false) {
    trigger_rule r;
    r.Kind = kind;
    r.Negate = negate ? 1 : 0;
    int i = 0;
    for (int32_t p : params)
      r.Params[i++] = p;
    const bool holds = r.Test(*Owner);
    // A rule that searches must have given its search back by the time it answers, whether it
    // holds or not.
    EXPECT_EQ(World.W().Searches.Depth(), 0u);
    return holds;
  }

  // Declared before Owner, so it is destroyed after it. The raw pointers below refer to objects
  // spawned in this world and are not deleted here.
  mini_world World{64, 64};
  unit_object *Unit, *Enemy, *FarEnemy, *Variant;
  world_object *Crate;
  std::unique_ptr<rule_owner> Owner;
};

struct kind_case {
  const char *Name;
  int32_t Kind;
  std::vector<int32_t> Params;
  bool Holds;
  // Stays the last field, so that a case can leave it out and get 100 px.
  int32_t SightPx = 100;
};

TEST_F(TriggerTests, EveryKindAndItsNegation) {
  const int32_t whole[] = {Px(-512), Px(-512), Px(512), Px(512)};
  // Box kinds read the box from slots 2 to 5 as x0, y0, x1, y1. Slots 0 and 1 hold what the kind
  // asks for, such as a count and a side, or an object id.
  auto inBox = [&](int32_t p0, int32_t p1, const int32_t *box) {
    return std::vector<int32_t>{p0, p1, box[0], box[1], box[2], box[3]};
  };
  const int32_t aroundFar[] = {Px(290), Px(290), Px(320), Px(320)};
  const int32_t aroundVariant[] = {Px(-310), Px(-310), Px(-280), Px(-280)};
  // None of the fixture's objects lies in this corner, so a rule that holds here needed no match.
  const int32_t empty[] = {Px(-500), Px(-500), Px(-450), Px(-450)};
  // The owner counts as a match where the side or type fits: two riflemen within 80 px are the
  // unit at 0 and the enemy at 60, while the far enemy at 300 stays out. In the hostile cases a
  // second value of 0 stands for the owner's own side.
  const kind_case cases[] = {
      {"dead: a live enemy", TEST_ObjectDead, {Enemy->ID}, false},
      {"dead: an id never used", TEST_ObjectDead, {FIXTURE_NeverUsed}, true},
      {"alive: a live enemy", TEST_ObjectAlive, {Enemy->ID}, true},
      {"alive: an id never used", TEST_ObjectAlive, {FIXTURE_NeverUsed}, false},
      {"in sight: the near enemy", TEST_ObjectInSight, {Enemy->ID}, true},
      {"in sight: the far enemy", TEST_ObjectInSight, {FarEnemy->ID}, false},
      {"in sight: an object that is not active", TEST_ObjectInSight, {Crate->ID}, false, 300},
      {"type in sight: riflemen", TEST_TypeInSight, {0, FIXTURE_Rifleman}, true},
      {"type in sight: no variant", TEST_TypeInSight, {0, FIXTURE_Variant}, false},
      {"enemies in the box: two", TEST_EnemiesInBox, inBox(2, 0, whole), true},
      {"enemies in the box: not three", TEST_EnemiesInBox, inBox(3, 0, whole), false},
      {"enemies in the box: none needed", TEST_EnemiesInBox, inBox(0, 0, empty), true},
      {"enemies near: one within 80 px", TEST_EnemiesNear, {1, 0, Px(80)}, true},
      {"enemies near: none within 30 px", TEST_EnemiesNear, {1, 0, Px(30)}, false},
      {"enemies near: none needed", TEST_EnemiesNear, {0, 0, Px(30)}, true},
      {"enemies in sight: one", TEST_EnemiesInSight, {1}, true},
      {"enemies in sight: not two", TEST_EnemiesInSight, {2}, false},
      {"enemies in sight: two over 500 px", TEST_EnemiesInSight, {2}, true, 500},
      {"variant in the box", TEST_VariantInBox, inBox(0, 0, aroundVariant), true},
      {"no variant in the box", TEST_VariantInBox, inBox(0, 0, aroundFar), false},
      {"variant near", TEST_VariantNear, {0, 0, Px(450)}, true},
      {"no variant near", TEST_VariantNear, {0, 0, Px(100)}, false},
      {"no variant in sight", TEST_VariantInSight, {}, false},
      {"variant in sight over 400 px", TEST_VariantInSight, {}, true, 400},
      {"side 2 in the box: two", TEST_SideInBox, inBox(2, 2, whole), true},
      {"side 2 in the box: not three", TEST_SideInBox, inBox(3, 2, whole), false},
      {"side near: the unit itself", TEST_SideNear, {1, 1, Px(1)}, true},
      {"side near: no one of side 2", TEST_SideNear, {1, 2, Px(30)}, false},
      {"side in sight: side 2", TEST_SideInSight, {1, 2}, true},
      {"side in sight: no side 3", TEST_SideInSight, {1, 3}, false},
      {"side in sight: side 3 over 400 px", TEST_SideInSight, {1, 3}, true, 400},
      {"type in the box: the crate", TEST_TypeInBox, inBox(1, FIXTURE_Crate, whole), true},
      {"type in the box: no variant near the far enemy", TEST_TypeInBox, inBox(1, FIXTURE_Variant, aroundFar),
       false},
      {"type near: two riflemen", TEST_TypeNear, {2, FIXTURE_Rifleman, Px(80)}, true},
      {"type near: not three", TEST_TypeNear, {3, FIXTURE_Rifleman, Px(80)}, false},
      {"infantry type in sight: riflemen", TEST_InfantryTypeInSight, {2, FIXTURE_Rifleman}, true},
      {"infantry type in sight: a crate is not infantry",
       TEST_InfantryTypeInSight,
       {1, FIXTURE_Crate},
       false,
       300},
      {"object in the box: the crate", TEST_ObjectInBox, inBox(Crate->ID, 0, whole), true},
      {"object in the box: not the crate", TEST_ObjectInBox, inBox(Crate->ID, 0, aroundFar), false},
      {"object near: the unit itself", TEST_ObjectNear, {Unit->ID, 0, Px(1)}, true},
      {"object near: the crate within 250 px", TEST_ObjectNear, {Crate->ID, 0, Px(250)}, true},
      {"object near: the crate not within 100 px", TEST_ObjectNear, {Crate->ID, 0, Px(100)}, false},
      {"infantry object in sight: the unit itself", TEST_InfantryObjectInSight, {Unit->ID}, true},
      {"infantry object in sight: the enemy", TEST_InfantryObjectInSight, {Enemy->ID}, true},
      {"infantry object in sight: not the crate", TEST_InfantryObjectInSight, {Crate->ID}, false, 300},
      {"occupants: infantry holds nobody", TEST_Occupants, {Enemy->ID, 0}, false},
      {"occupants: an id never used", TEST_Occupants, {FIXTURE_NeverUsed, 0}, false},
      {"hostile: the unit's side toward the enemy", TEST_Hostile, {Enemy->ID, 0}, true},
      {"hostile: the unit's side toward side 3", TEST_Hostile, {Variant->ID, 0}, false},
      {"hostile: side 2 toward the unit", TEST_Hostile, {Unit->ID, 2}, true},
      {"hostile: a side without an entry", TEST_Hostile, {Enemy->ID, 9}, false},
      {"hostile: an id never used", TEST_Hostile, {FIXTURE_NeverUsed, 0}, false},
      {"never (3)", TEST_Never3, {}, false},
      {"never (16)", TEST_Never16, {}, false},
      {"never (17)", TEST_Never17, {}, false},
      {"no kind (29)", 29, {}, false},
  };
  for (const kind_case &c : cases) {
    // Set anew for each case because the unit is shared; a range of 500 px would otherwise carry
    // over into the next case.
    Unit->SightRange = Px(c.SightPx);
    std::vector<int32_t> params = c.Params;
    // Pads with zeros, so {1} becomes 1, 0, 0 and so on, and the copy below fills the whole array.
    params.resize(TRIGGER_RuleParams);
    trigger_rule r;
    r.Kind = c.Kind;
    std::copy(params.begin(), params.end(), r.Params);
    EXPECT_EQ(r.Test(*Owner), c.Holds) << c.Name;
    // The same rule is asked again with the world unchanged, so the negated answer has to be the
    // exact opposite, also for ids that name nothing and for kinds that never hold.
    r.Negate = 1;
    EXPECT_EQ(r.Test(*Owner), !c.Holds) << c.Name << ", negated";
    EXPECT_EQ(World.W().Searches.Depth(), 0u);
  }
}

TEST_F(TriggerTests, SideCountsPassOverTheDeadAndHiddenTypeCountsDoNot) {
  const int32_t x0 = Px(150), y0 = Px(-350), x1 = Px(250), y1 = Px(-250);
  unit_object &dead = Soldier(*As<unit_type>(World.FindType(FIXTURE_Rifleman)), 160, -300, 2);
  dead.Health = 0;
  Soldier(*As<unit_type>(World.FindType(FIXTURE_Rifleman)), 200, -300, 2).Flags |= OF_Hidden;
  EXPECT_FALSE(Test(TEST_SideInBox, {1, 2, x0, y0, x1, y1}));
  EXPECT_TRUE(Test(TEST_TypeInBox, {2, FIXTURE_Rifleman, x0, y0, x1, y1}));
  EXPECT_FALSE(Test(TEST_TypeInBox, {3, FIXTURE_Rifleman, x0, y0, x1, y1}));

  // A count of 0 or less still needs one match; the enemy count does not.
  for (int32_t need : {0, -5}) {
    SCOPED_TRACE(need);
    EXPECT_FALSE(Test(TEST_SideInBox, {need, 2, x0, y0, x1, y1}));
    EXPECT_FALSE(Test(TEST_SideNear, {need, 3, 0, 0, 0, 0}));
    EXPECT_FALSE(Test(TEST_SideInSight, {need, 3}));
    EXPECT_FALSE(Test(TEST_TypeInBox, {need, FIXTURE_Variant, x0, y0, x1, y1}));
    EXPECT_FALSE(Test(TEST_TypeNear, {need, FIXTURE_Variant, Px(50)}));
    EXPECT_FALSE(Test(TEST_InfantryTypeInSight, {need, FIXTURE_Variant}));
    EXPECT_TRUE(Test(TEST_EnemiesInSight, {need}));
    EXPECT_TRUE(Test(TEST_TypeInBox, {need, FIXTURE_Rifleman, x0, y0, x1, y1}));
  }
}

TEST_F(TriggerTests, TypeCountsTellTypesOfTheSameFlagsApart) {
  unit_type &twin = World.Hold(MakeInfantry(5));
  // The twin now differs from the rifleman by its type id, no longer by its flags.
  twin.Flags = World.FindType(FIXTURE_Rifleman)->Flags;
  Soldier(twin, 30, 30, 1);
  Soldier(twin, -30, 30, 1);
  // Going by flags would find four within 80 px: the unit, the enemy and both twins. Going by type
  // leaves two, which is fewer than the three asked for.
  EXPECT_FALSE(Test(TEST_TypeNear, {3, FIXTURE_Rifleman, Px(80)}));
  EXPECT_TRUE(Test(TEST_TypeNear, {2, 5, Px(80)}));
  EXPECT_FALSE(Test(TEST_InfantryTypeInSight, {3, 5}));
  // The unit, the enemy and the far enemy make three on the whole map. The twins would bring it to
  // five and let the next line hold as well.
  EXPECT_TRUE(Test(TEST_TypeInBox, {3, FIXTURE_Rifleman, Px(-512), Px(-512), Px(512), Px(512)}));
  EXPECT_FALSE(Test(TEST_TypeInBox, {4, FIXTURE_Rifleman, Px(-512), Px(-512), Px(512), Px(512)}));
}

TEST_F(TriggerTests, CarriesAndLacksAlwaysDisagree) {
  Enemy->Items.PushBack(carried_item{FIXTURE_Medkit, {}});
  // The crate is no item type, yet a unit that has it in its list carries it: the list entry
  // decides, not the class of the type.
  Unit->Items.PushBack(carried_item{FIXTURE_Crate, {}});
  struct carry_case {
    const char *Name;
    int32_t Holder, Type;
    bool Carries;
  } cases[] = {
      {"the enemy's medkit", Enemy->ID, FIXTURE_Medkit, true},
      {"the unit has none", 0, FIXTURE_Medkit, false},
      {"a level type that is not an item", 0, FIXTURE_Crate, true},
      {"type 0", 0, 0, false},
      {"a type the level lacks", 0, 77, false},
      {"a holder that is not a unit", Crate->ID, FIXTURE_Medkit, false},
      {"no holder", FIXTURE_NeverUsed, FIXTURE_Medkit, false},
  };
  for (const carry_case &c : cases) {
    EXPECT_EQ(Test(TEST_Carries, {c.Holder, c.Type}), c.Carries) << c.Name;
    // Where there is no holder, or the holder is no unit, nothing is carried, so lacking it holds.
    EXPECT_EQ(Test(TEST_Lacks, {c.Holder, c.Type}), !c.Carries) << c.Name;
  }
  Enemy->Items.Clear();
  EXPECT_FALSE(Test(TEST_Carries, {Enemy->ID, FIXTURE_Medkit}));
}

TEST_F(TriggerTests, SeenBySideReadsTheCounterOfTheFogCellUnderTheCentre) {
  // The unit's centre (6, 6) px lies in cell (32, 32) of 16 px from -512.
  fog_map &fog = *World.W().Sides.FindSide(2);
  // What counts is the counter part of the cell: 1 and a full counter mean seen, while the
  // explored and permanent marks leave the counter at zero.
  struct fog_case {
    const char *Name;
    uint8_t Cell;
    bool Seen;
  } cases[] = {
      {"unseen", 0, false},
      {"counting", 1, true},
      {"counting, full", FOG_Counter, true},
      {"explored only", FOG_Explored, false},
      {"permanent and explored", FOG_Permanent | FOG_Explored, false},
  };
  for (const fog_case &c : cases) {
    *fog.GetCell(32, 32) = c.Cell;
    EXPECT_EQ(Test(TEST_SeenBySide, {2}), c.Seen) << c.Name;
  }
  // The cells around are not looked at.
  *fog.GetCell(32, 32) = 0;
  *fog.GetCell(31, 32) = *fog.GetCell(33, 33) = 1;
  EXPECT_FALSE(Test(TEST_SeenBySide, {2}));
  *fog.GetCell(32, 32) = 1;
  // The unit's cell on the map of side 2 was just set to seen, so an answer taken from another
  // side's map would hold here.
  EXPECT_FALSE(Test(TEST_SeenBySide, {9})) << "a side without a map";
  // A map too small to have the unit's cell.
  World.W().Sides.Maps.emplace_back(8, 8).SideId = 4;
  // Fills 484 cells although the map is 8 x 8, so cells stored beyond its own area read as seen
  // too. The answer must come from cell (32, 32) being outside the map.
  std::fill_n(World.W().Sides.Maps.back().Cells(), 22 * 22, uint8_t(1));
  EXPECT_FALSE(Test(TEST_SeenBySide, {4}));
}

TEST_F(TriggerTests, OccupantsCountTheUnitsInsideABuilding) {
  auto house = std::make_unique<building_type>();
  house->SetDefaults();
  house->TypeID = 9;
  house->Flags |= TF_Active;
  house->Capacity = 3;
  house->SizeX = house->SizeY = fixed(64);
  building_object *building = As<building_object>(
      World.SpawnObject(&World.Hold(std::move(house)), fixed(-200), fixed(200), fixed(0)));
  ASSERT_NE(building, nullptr);
  EXPECT_TRUE(Test(TEST_Occupants, {building->ID, 0})) << "none needed";
  EXPECT_FALSE(Test(TEST_Occupants, {building->ID, 1}));
  unit_type &rifleman = *As<unit_type>(World.FindType(FIXTURE_Rifleman));
  unit_object &a = Soldier(rifleman, -300, 250, 1), &b = Soldier(rifleman, -300, 280, 1);
  ASSERT_TRUE(building->Admit(a));
  ASSERT_TRUE(building->Admit(b));
  EXPECT_TRUE(Test(TEST_Occupants, {building->ID, 2}));
  EXPECT_FALSE(Test(TEST_Occupants, {building->ID, 3}));
  // An occupant taken out of play no longer counts, though its id is held
  // until the building's tick.
  World.RemoveObject(b);
  EXPECT_FALSE(Test(TEST_Occupants, {building->ID, 2}));
  EXPECT_TRUE(Test(TEST_Occupants, {building->ID, 1}));
}

TEST_F(TriggerTests, OccupantsCountTheCrewOfAVehicle) {
  vehicle_type &car = World.Hold(vehicle_fixtures::MakeVehicle(10, VEHICLE_Car, 3, {}));
  vehicle_object *vehicle = As<vehicle_object>(World.SpawnObject(&car, fixed(200), fixed(-300), fixed(0)));
  ASSERT_NE(vehicle, nullptr);
  vehicle->Side = 1;
  EXPECT_TRUE(Test(TEST_Occupants, {vehicle->ID, 0}));
  EXPECT_FALSE(Test(TEST_Occupants, {vehicle->ID, 1}));
  unit_type &rifleman = *As<unit_type>(World.FindType(FIXTURE_Rifleman));
  unit_object &a = Soldier(rifleman, 300, -300, 1), &b = Soldier(rifleman, 300, -260, 1);
  ASSERT_TRUE(vehicle->TakeAboard(a));
  ASSERT_TRUE(vehicle->TakeAboard(b));
  EXPECT_TRUE(Test(TEST_Occupants, {vehicle->ID, 2}));
  EXPECT_FALSE(Test(TEST_Occupants, {vehicle->ID, 3}));
  // A crew member gone over to another side is no longer one of its crew.
  b.Side = 2;
  EXPECT_FALSE(Test(TEST_Occupants, {vehicle->ID, 2}));
  EXPECT_TRUE(Test(TEST_Occupants, {vehicle->ID, 1}));
}

TEST_F(TriggerTests, WithoutAWorldOnlyTheCountdownIsAnswered) {
  rule_owner outside(*Unit, nullptr);
  // With a world, ObjectDead holds for an id that names nothing. Without one it is refused like
  // the rest, and negation still turns the refusal into a yes.
  for (int32_t kind : {int32_t(TEST_ObjectDead), int32_t(TEST_EnemiesNear), int32_t(TEST_SideNear),
                       int32_t(TEST_Carries), int32_t(TEST_Hostile)}) {
    trigger_rule r;
    r.Kind = kind;
    EXPECT_FALSE(r.Test(outside)) << kind;
    r.Negate = 1;
    EXPECT_TRUE(r.Test(outside)) << kind;
  }
  trigger_rule countdown;
  countdown.Kind = TEST_Countdown;
  EXPECT_TRUE(countdown.Test(outside));
}

TEST_F(TriggerTests, AreasOfFileSizedValuesStayInsideTheWorld) {
  // Half sizes and boxes at the ends of the 32-bit range.
  EXPECT_TRUE(Test(TEST_SideNear, {2, 2, INT32_MAX}));
  // Adding INT32_MAX to a positive position, such as the unit's centre at 1536 units, does not fit
  // in 32 bits. An edge that wrapped round would leave an empty area, so both enemies have to be
  // found.
  EXPECT_TRUE(Test(TEST_EnemiesNear, {2, 0, INT32_MAX}));
  EXPECT_TRUE(Test(TEST_TypeInBox, {1, FIXTURE_Crate, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}));
  // A negative reach finds nothing, although the crate is only 200 px away.
  EXPECT_FALSE(Test(TEST_ObjectNear, {Crate->ID, 0, INT32_MIN}));
  Unit->SightRange = INT32_MAX;
  EXPECT_TRUE(Test(TEST_VariantInSight, {}));
}

// A mission of rules that count: riflemen of side 1 spawned near the unit
// every 40 steps; once three riflemen stand near the unit the first one
// is killed; once four live ones of side 1 are on the map the unit goes
// over to side 3.
TEST(TriggerMission, RulesThatSearchTheWorldGiveTheSameStateTwice) {
  using behaviour_fixtures::Action;
  using behaviour_fixtures::Countdown;
  uint64_t hashes[2];
  for (uint64_t &hash : hashes) {
    headless_world::SetRandomPosition(7);
    mini_world world(64, 64);
    unit_type &rifleman = world.Hold(MakeInfantry(FIXTURE_Rifleman));
    rifleman.Flags = uint32_t(TF_Active) | CLASS_Infantry;
    unit_object &leader = world.Spawn(rifleman, 0, 0);
    leader.Side = 1;
    unit_object &first = world.Spawn(rifleman, -150, 40);
    first.Side = 1;
    const int32_t firstId = first.ID;

    auto script = std::make_unique<behaviour_trigger>();
    auto spawn = Action(ACT_Spawn, FIXTURE_Rifleman, Px(120));
    spawn.Params[2] = Px(-60);
    spawn.Params[7] = 1;
    script->Rules.push_back(Countdown(10, {spawn}, 39));
    trigger_rule crowd;
    crowd.Kind = TEST_TypeNear;
    crowd.Params[0] = 3;
    crowd.Params[1] = FIXTURE_Rifleman;
    crowd.Params[2] = Px(200);
    crowd.Actions = {Action(ACT_Kill, firstId)};
    script->Rules.push_back(crowd);
    trigger_rule many;
    many.Kind = TEST_SideInBox;
    many.Params[0] = 4;
    many.Params[1] = 1;
    many.Params[2] = many.Params[3] = Px(-512);
    many.Params[4] = many.Params[5] = Px(512);
    many.Actions = {Action(ACT_SetSide, 0, 3)};
    script->Rules.push_back(many);
    MindOf(leader)->List.Clear();
    MindOf(leader)->List.Append(std::move(script));

    world.Steps(60);
    const world_object *gone = world.Objects().GetObject(firstId);
    EXPECT_TRUE(!gone || As<unit_object>(gone)->Health == 0);
    EXPECT_EQ(leader.Side, 1) << "the leader and two spawned riflemen live";
    world.Steps(60);
    EXPECT_EQ(leader.Side, 3);
    hash = world.StateHash();
  }
  EXPECT_EQ(hashes[0], hashes[1]);
}

} // namespace
