/*
 * Runs trigger actions on a headless world and checks what they change in objects, fog, items and
 * sound. The fixture's helpers build an action and run it through a unit's control part, so most
 * effects can be checked at once. Others, such as the order to die after a kill, need a world step
 * first. The last two tests put rules into a unit's behaviour list instead and let the steps
 * evaluate them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "control/behaviours/behaviour.h"
#include "control/behaviours/trigger_rule.h"
#include "control/orders/order.h"
#include "engine/audio/sound_list.h"
#include "tests/control/behaviours/behaviour_fixtures.h"
#include "tests/control/units/unit_fixtures.h"
#include "tools/level_builder/headless_world.h"
#include "world/sides/fog_map.h"

using behaviour_fixtures::Action;
using namespace unit_fixtures;

namespace {

constexpr int32_t FIXTURE_Medkit = 3;

// Two soldiers of side 1 on a headless world with a fog map for side 2;
// the actions run for the first.
struct WorldActions : ::testing::Test {
  WorldActions() {
    Soldier = &World.Hold(MakeInfantry(1));
    World.Hold(MakeItem(FIXTURE_Medkit));
    Unit = &World.Spawn(*Soldier, 0, 0);
    Other = &World.Spawn(*Soldier, 100, 0);
    Unit->Side = Other->Side = 1;
    // Copied into the world by the push, so the side is set first.
    fog_map fog(64, 64);
    fog.SideId = 2;
    World.W().Sides.Maps.push_back(fog);
    // A unit's control part knows its unit from its first step on.
    World.Step();
  }
  // Unit is read at the call, so pointing it at another soldier changes who runs the action and
  // whom a first parameter of 0 names.
  bool Run(const trigger_action &a) { return a.Run(*MindOf(*Unit)); }
  // Parameters left out stay as Action made them; a caller may pass at most the eight that Params
  // holds.
  trigger_action With(int32_t kind, std::initializer_list<int32_t> params) {
    trigger_action a = Action(kind);
    int i = 0;
    for (int32_t p : params)
      a.Params[i++] = p;
    return a;
  }
  // The object made after the two soldiers standing at the point; null for
  // none.
  world_object *ObjectAt(fixed x, fixed y) {
    // Tries the 15 IDs after Other's and needs an exact position, so call it before a step can
    // move the object.
    for (int32_t id = Other->ID + 1; id < Other->ID + 16; ++id)
      if (world_object *obj = World.Objects().GetObject(id); obj && obj->X == x && obj->Y == y) return obj;
    return nullptr;
  }

  mini_world World{64, 64};
  unit_type *Soldier;
  unit_object *Unit;
  unit_object *Other;
};

} // namespace

TEST_F(WorldActions, ObjectActionsChangeTheNamedObjectOrTheUnitItself) {
  struct row {
    const char *Name;
    int32_t Kind;
    bool Self; // P0 0 names the unit, else the other
    int32_t P1;
    std::function<bool(unit_object &)> Done;
  } rows[] = {
      {"hide", ACT_Hide, false, 0, [](unit_object &u) { return (u.Flags & OF_Hidden) != 0; }},
      {"set side", ACT_SetSide, false, 5, [](unit_object &u) { return u.Side == 5; }},
      {"kill", ACT_Kill, false, 0, [](unit_object &u) { return u.Health == 0; }},
      {"kill itself", ACT_Kill, true, 0, [](unit_object &u) { return u.Health == 0; }},
      {"remove itself", ACT_Remove, true, 0, [](unit_object &u) { return (u.Flags & OF_Removed) != 0; }},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.Name);
    // Each row needs a new pair, since a kill or removal in one row would spoil the next.
    Unit = &World.Spawn(*Soldier, 0, 200);
    Other = &World.Spawn(*Soldier, 100, 200);
    World.Step();
    unit_object &aimed = r.Self ? *Unit : *Other;
    EXPECT_TRUE(Run(With(r.Kind, {r.Self ? 0 : Other->ID, r.P1})));
    EXPECT_TRUE(r.Done(aimed));
  }
}

TEST_F(WorldActions, AKilledUnitDiesAtItsNextUpdateAndAShownOneIsSeenAgain) {
  Run(With(ACT_Kill, {Other->ID}));
  World.Step();
  EXPECT_EQ(OrdersOf(*Other).CurrentKind(), ORDER_Die);

  Run(With(ACT_Hide, {Other->ID}));
  Run(With(ACT_Show, {Other->ID}));
  EXPECT_FALSE(Other->Flags & OF_Hidden);
}

TEST_F(WorldActions, ActionsOnWhatIsMissingChangeNothing) {
  const trigger_action actions[] = {
      With(ACT_Hide, {999}),
      With(ACT_Show, {999}),
      With(ACT_SetSide, {999, 4}),
      With(ACT_Kill, {999}),
      With(ACT_Remove, {999}),
      With(ACT_Spawn, {77, 0, 0, 0, 0, 0, 0, 3}),
      With(ACT_Reveal, {0, 0, 4096 * 3, 9}),
      // An item of no type of the level, or for no unit.
      With(ACT_GiveItem, {0, 77}),
      With(ACT_GiveItem, {0, 0}),
      With(ACT_GiveItem, {999, FIXTURE_Medkit}),
      With(ACT_TakeItem, {0, FIXTURE_Medkit}),
      With(ACT_Sound, {999}),
  };
  for (const trigger_action &a : actions) {
    SCOPED_TRACE(a.Kind);
    // Run must also return true: a missing target does not end the rules.
    const uint64_t before = World.StateHash();
    EXPECT_TRUE(Run(a));
    EXPECT_EQ(World.StateHash(), before);
  }
}

TEST_F(WorldActions, ASpawnedObjectTakesItsSide) {
  for (int32_t side : {3, 0}) {
    SCOPED_TRACE(side);
    const fixed x(-200 + 40 * side), y(-100);
    // The runner is on side 1, so getting 0 back shows that 0 is taken as a side and not replaced
    // by the runner's.
    EXPECT_TRUE(Run(With(ACT_Spawn, {Soldier->TypeID, x.Raw, y.Raw, 0, 11, 12, 13, side})));
    world_object *made = ObjectAt(x, y);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Side, side);
  }
}

TEST_F(WorldActions, ARevealUncoversTheSidesFogAroundThePoint) {
  fog_map &fog = World.W().Sides.Maps.back();
  // (100 px, 50 px) with a radius of 2 cells, in world units.
  const int x = 100, y = 50;
  // The radius is cut to whole cells: 2 * 4096 + 4095 = 12287, and 12287 / 4096 gives 2.
  EXPECT_TRUE(Run(With(ACT_Reveal, {x * 256, y * 256, 2 * 4096 + 4095, 2})));
  fog_map expected(64, 64);
  expected.Reveal(x, y, 2);
  for (int cy = 0; cy < 64; ++cy)
    for (int cx = 0; cx < 64; ++cx)
      ASSERT_EQ(*fog.GetCell(cx, cy), *expected.GetCell(cx, cy)) << cx << ", " << cy;
  // Two untouched maps would compare equal as well, so some cell must have been uncovered.
  int revealed = 0;
  for (int cy = 0; cy < 64; ++cy)
    for (int cx = 0; cx < 64; ++cx)
      revealed += *fog.GetCell(cx, cy) != 0;
  EXPECT_GT(revealed, 0);
}

TEST_F(WorldActions, ItemsAreGivenBeyondEightAndTakenFirstFirst) {
  for (int i = 0; i < 9; ++i)
    EXPECT_TRUE(Run(With(ACT_GiveItem, {Other->ID, FIXTURE_Medkit})));
  ASSERT_EQ(Other->Items.Size(), 9u);
  // The marks tell the first two medkits apart. With type 4 put in front there are ten items; the
  // take passes over it and removes the medkit marked 1, so the one marked 2 moves up to index 1.
  Other->Items[0].Data[0] = 1;
  Other->Items[1].Data[0] = 2;
  World.Hold(MakeItem(4));
  Other->Items.Insert(Other->Items.begin(), carried_item{4, {}});
  EXPECT_TRUE(Run(With(ACT_TakeItem, {Other->ID, FIXTURE_Medkit})));
  ASSERT_EQ(Other->Items.Size(), 9u);
  EXPECT_EQ(Other->Items[0].TypeID, 4);
  EXPECT_EQ(Other->Items[1].Data[0], 2);
}

TEST_F(WorldActions, AStreamedSoundBecomesTheAmbientTrackAndAnotherPlaysOnce) {
  const int shot = World.Sounds().Add("shot.wav", 1);
  const int wind = World.Sounds().Add("wind.wav", AUDIO_StreamedCategory);
  // Goes first, while AmbientSound is still 0, to show that a sound of another category leaves it
  // alone.
  EXPECT_TRUE(Run(With(ACT_Sound, {shot})));
  EXPECT_EQ(World.W().AmbientSound, 0);
  EXPECT_TRUE(Run(With(ACT_Sound, {wind})));
  EXPECT_EQ(World.W().AmbientSound, wind);
}

TEST(ScriptedMission, RulesOverSeveralHundredStepsGiveTheSameStateTwice) {
  using behaviour_fixtures::Countdown;
  uint64_t hashes[2];
  for (uint64_t &hash : hashes) {
    // Without this the second pass would draw on from where the first stopped, and the hashes
    // could differ.
    headless_world::SetRandomPosition(0);
    mini_world world(64, 64);
    unit_type &soldier = world.Hold(MakeInfantry(1));
    soldier.Speed = 600;
    unit_object &leader = world.Spawn(soldier, 0, 0);
    unit_object &guard = world.Spawn(soldier, 100, 0);
    leader.Side = guard.Side = 1;
    auto patrol = std::make_unique<behaviour_patrol>();
    patrol->Route = {point2d(fixed(100), fixed(80)), point2d(fixed(20), fixed(80))};
    patrol->WaitTime = 10;
    MindOf(guard)->List.Clear();
    MindOf(guard)->List.Append(std::move(patrol));

    auto script = std::make_unique<behaviour_trigger>();
    auto spawn = Action(ACT_Spawn, soldier.TypeID, fixed(-200).Raw);
    spawn.Params[2] = fixed(-150).Raw;
    spawn.Params[7] = 2;
    // A countdown of 100 with reload 150 holds at evaluation 101 and then after 151 more, at 252;
    // the next, 403, falls after the end. With a reload of 1000 the other two rules hold once, at
    // 251 and 351.
    script->Rules.push_back(Countdown(100, {spawn}, 150));
    script->Rules.push_back(
        Countdown(250, {Action(ACT_SetSide, guard.ID, 3), Action(ACT_Hide, guard.ID)}, 1000));
    script->Rules.push_back(Countdown(350, {Action(ACT_Kill, guard.ID), Action(ACT_End)}, 1000));
    MindOf(leader)->List.Clear();
    MindOf(leader)->List.Append(std::move(script));

    world.Steps(500);
    int spawned = 0;
    for (int32_t id = guard.ID + 1; id < guard.ID + 16; ++id)
      if (world_object *obj = world.Objects().GetObject(id)) spawned += obj->Side == 2;
    EXPECT_EQ(spawned, 2); // steps 101 and 252; the script ends at 351
    EXPECT_EQ(guard.Side, 3);
    EXPECT_TRUE(guard.Flags & OF_Hidden);
    EXPECT_EQ(OrdersOf(guard).CurrentKind(), ORDER_Die);
    // The script ended; its unit guards.
    EXPECT_EQ(MindOf(leader)->List.Running()->GetKind(), BEHAVIOUR_Guard);
    hash = world.StateHash();
  }
  EXPECT_EQ(hashes[0], hashes[1]);
}

TEST_F(WorldActions, AUnitRemovedByItsOwnRuleIsPurgedLaterWithoutHarm) {
  auto script = std::make_unique<behaviour_trigger>();
  // Neither action names an object, so both act on the unit itself, the second after its removal.
  script->Rules.push_back(behaviour_fixtures::Countdown(0, {Action(ACT_Remove), Action(ACT_SetSide, 0, 4)}));
  MindOf(*Unit)->List.Clear();
  MindOf(*Unit)->List.Append(std::move(script));
  // Later checks go by ID: after one step the lookup gives null though Unit can still be read, and
  // the long run leaves time for the purge.
  const int32_t id = Unit->ID;
  World.Step();
  // The actions after the removal still ran on it.
  EXPECT_EQ(Unit->Side, 4);
  EXPECT_EQ(World.Objects().GetObject(id), nullptr);
  World.Steps(300);
  EXPECT_EQ(World.Objects().GetObject(id), nullptr);
}
