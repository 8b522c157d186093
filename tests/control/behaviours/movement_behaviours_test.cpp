#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "control/behaviours/behaviour.h"
#include "control/orders/combat_orders.h"
#include "control/orders/movement_orders.h"
#include "tests/control/behaviours/behaviour_fixtures.h"
#include "tests/control/behaviours/combat_fixtures.h"
#include "tests/control/units/unit_fixtures.h"
#include "world/types/object_kinds.h"

using namespace unit_fixtures;

namespace {

point2d Px(int x, int y) {
  return point2d(fixed(x), fixed(y));
}
// A point as whole pixels, to compare.
using pixel = std::pair<int, int>;
pixel At(const point2d &p) {
  return {p.x.ToInt(), p.y.ToInt()};
}

// A soldier on a headless world, with what the tests look at.
struct walker {
  // Where a speed of 5120 is 2 px a step, 600 is about 0.23 px, so a leg of 64 px takes some 270
  // steps; the step limits in the tests below leave room for that.
  walker() {
    Soldier = &World.Hold(MakeInfantry(1));
    Soldier->Speed = 600;
    Unit = &World.Spawn(*Soldier, 0, 0);
  }
  behaviour_list &List() { return MindOf(*Unit)->List; }
  // Gives the unit the behaviour as its only one; the list's copy.
  template <typename T> T &Give(std::unique_ptr<T> b) {
    List().Clear();
    EXPECT_TRUE(List().Append(std::move(b)));
    // The argument is empty after the move, so callers must use this reference to change the
    // behaviour. The cast is unchecked and relies on the list having been cleared, which leaves
    // the new behaviour as the one running.
    return static_cast<T &>(*List().Running());
  }
  bool Runs(int32_t kind) { return List().Running() && List().Running()->GetKind() == kind; }
  // Steps the world while the unit runs a behaviour of the kind, at most n
  // steps; the move targets given meanwhile, one for each order given.
  std::vector<pixel> StepWhile(int32_t kind, int n) {
    // Orders are told apart by address and not by target, so two orders in a row to the same point
    // count as two legs. Last outlives the call, so stepping one step per call doesn't report a
    // walk again that is still going on.
    std::vector<pixel> targets;
    for (int i = 0; i < n && Runs(kind); ++i) {
      World.Step();
      const order *now = OrdersOf(*Unit).Current();
      if (auto *move = dynamic_cast<const order_move *>(now); move && now != Last)
        targets.push_back(At(move->Target));
      // Kept for orders of other kinds and for none as well; the pointer is only compared, never
      // followed, since the order may be gone by the next step.
      Last = now;
    }
    return targets;
  }
  pixel Centre() const { return {(Unit->X + Unit->SizeX / 2).ToInt(), (Unit->Y + Unit->SizeY / 2).ToInt()}; }

  mini_world World{64, 64};
  unit_type *Soldier;
  unit_object *Unit;
  // The order seen at the last step.
  const order *Last = nullptr;
};

struct Walking : ::testing::Test, walker {};

std::unique_ptr<behaviour_patrol> Patrol(std::vector<point2d> route, int32_t endMode, int32_t waitTime = 0) {
  auto p = std::make_unique<behaviour_patrol>();
  p->Route = std::move(route);
  p->EndMode = endMode;
  p->WaitTime = waitTime;
  return p;
}

} // namespace

TEST(MoveBehaviour, AUnitWalksItsRouteToThePointTheSameWayEveryRun) {
  uint64_t hashes[2];
  for (uint64_t &hash : hashes) {
    // The random position is kept outside the walker, so a new world alone doesn't reset it;
    // without this the second run would start from wherever the first one left off.
    headless_world::SetRandomPosition(0);
    walker w;
    // A wall across the straight line makes the route go round it.
    w.World.Wall(36, 28, 37, 36);
    w.Give(std::make_unique<behaviour_move>(fixed(200), fixed(40)));
    w.StepWhile(BEHAVIOUR_Move, 2000);
    ASSERT_FALSE(w.Runs(BEHAVIOUR_Move)) << "the move never ended";
    const pixel at = w.Centre();
    EXPECT_LE(std::abs(at.first - 200), 32);
    EXPECT_LE(std::abs(at.second - 40), 32);
    // A few steps past the end let the hash also cover what the unit does once the move is over.
    w.World.Steps(10);
    hash = w.World.StateHash();
  }
  EXPECT_EQ(hashes[0], hashes[1]);
}

TEST_F(Walking, AMoveEndsAtOnceNearItsPointAndWhenItsOrderIsGone) {
  // Within 32 px of the centre on both axes: done at the first step with
  // no order given.
  Give(std::make_unique<behaviour_move>(fixed(6 + 31), fixed(6 - 31)));
  // The point (37, -25) is 31 px from the centre (6, 6) on each axis but about 44 px in a straight
  // line, so this passes only if the axes are measured apart. Clearing the order first means that
  // a walk found afterwards could only come from the behaviour.
  OrdersOf(*Unit).Clear();
  World.Step();
  EXPECT_FALSE(Runs(BEHAVIOUR_Move));
  EXPECT_EQ(OrdersOf(*Unit).CurrentKind(), ORDER_None);

  Give(std::make_unique<behaviour_move>(fixed(300), fixed(0)));
  World.Step();
  ASSERT_EQ(OrdersOf(*Unit).CurrentKind(), ORDER_Move);
  EXPECT_TRUE(Runs(BEHAVIOUR_Move));
  // The move behaviour has given its walk and waits for it; an idle order in its place counts as
  // the walk being over, though the unit is still far from the point.
  OrdersOf(*Unit).SetOrder(std::make_unique<order_idle>());
  World.Step();
  EXPECT_FALSE(Runs(BEHAVIOUR_Move));
}

TEST_F(Walking, APatrolWalksItsRouteThenEndsRestartsOrWalksBack) {
  const point2d a = Px(64, 0), b = Px(64, 64), c = Px(0, 64);
  struct row {
    int32_t EndMode;
    std::vector<pixel> Legs; // the first legs walked
    bool Ends;
  } rows[] = {
      {PATROL_Finish, {At(a), At(b), At(c)}, true},
      {PATROL_Restart, {At(a), At(b), At(c), At(a), At(b)}, false},
      // The walk back starts where the unit stands.
      {PATROL_WalkBack, {At(a), At(b), At(c), At(c), At(b), At(a), At(a)}, false},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.EndMode);
    // Each row needs a fresh unit at (0, 0), because the walk back takes its last point from where
    // the unit stood at the start.
    World.RemoveObject(*Unit);
    Unit = &World.Spawn(*Soldier, 0, 0);
    Give(Patrol({a, b, c}, r.EndMode));
    std::vector<pixel> legs;
    // Stepping singly stops the loop as soon as the expected number of legs has been given, so an
    // endless patrol adds no more to the list.
    for (int i = 0; i < 8000 && legs.size() < r.Legs.size() && Runs(BEHAVIOUR_Patrol); ++i) {
      for (const pixel &p : StepWhile(BEHAVIOUR_Patrol, 1))
        legs.push_back(p);
    }
    EXPECT_EQ(legs, r.Legs);
    // The last leg has only just been ordered here. 400 steps are enough to walk its 64 px, after
    // which a finishing patrol must have ended and the others must still run.
    StepWhile(BEHAVIOUR_Patrol, 400);
    EXPECT_EQ(Runs(BEHAVIOUR_Patrol), !r.Ends);
  }
}

TEST_F(Walking, APatrolStartsWalkingAtItsSecondStep) {
  // The wait time of 30 doesn't hold back the first leg: the unit idles for one step and is
  // walking after the second.
  Give(Patrol({Px(200, 0)}, PATROL_Restart, 30));
  World.Step();
  EXPECT_EQ(OrdersOf(*Unit).CurrentKind(), ORDER_Idle);
  World.Step();
  EXPECT_EQ(OrdersOf(*Unit).CurrentKind(), ORDER_Move);
}

TEST_F(Walking, APatrolWithNowhereToWalkEndsAndAWaypointOutsideTheRouteIsClamped) {
  struct row {
    std::vector<point2d> Route;
    int32_t EndMode, Waypoint;
    bool Ends;
    point2d Walks;
  } rows[] = {
      {{}, PATROL_Restart, 0, true, {}},
      {{}, PATROL_WalkBack, 0, true, {}},
      {{Px(200, 0)}, 7, 1, true, {}},
      {{Px(200, 0), Px(0, 200)}, PATROL_Restart, -1, false, Px(200, 0)},
      {{Px(200, 0), Px(0, 200)}, PATROL_Finish, 9, true, {}},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(testing::Message() << r.Route.size() << " points, end mode " << r.EndMode << ", waypoint "
                                    << r.Waypoint);
    OrdersOf(*Unit).Clear();
    behaviour_patrol &p = Give(Patrol(r.Route, r.EndMode));
    // A waiting state with one step left on the list's counter makes the very next step choose the
    // waypoint. Waypoint -1 becomes 0 and leads to (200, 0), while 9 on a finishing route of two
    // points counts as its end.
    p.State = WALK_Waiting;
    p.Waypoint = r.Waypoint;
    List().WaitCount = 1;
    World.Step();
    EXPECT_EQ(Runs(BEHAVIOUR_Patrol), !r.Ends);
    if (r.Ends) continue;
    auto *move = dynamic_cast<order_move *>(OrdersOf(*Unit).Current());
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(At(move->Target), At(r.Walks));
  }
}

TEST_F(Walking, AWaitingPatrolLooksAboutUnlessItIsAVehicle) {
  for (uint32_t cls : {uint32_t(CLASS_Infantry), uint32_t(CLASS_Vehicle)}) {
    SCOPED_TRACE(cls);
    Soldier->Flags = WithClass(Soldier->Flags, cls);
    Unit = &World.Spawn(*Soldier, 100, 100);
    Give(Patrol({Px(0, 0)}, PATROL_Restart)).State = WALK_Waiting;
    // The wait is far longer than the 256 steps watched, so a change of facing can't come from
    // setting off on the route.
    List().WaitCount = 1000;
    const uint8_t facing = Unit->Facing;
    std::vector<uint8_t> seen;
    for (int i = 0; i < 256; ++i) {
      World.Step();
      if (Unit->Facing != facing) seen.push_back(Unit->Facing);
    }
    EXPECT_EQ(seen.empty(), cls == CLASS_Vehicle);
  }
}

TEST_F(Walking, AHidingUnitStaysHiddenUntilItsRulesEndItThenShowsUnlessAnIndicator) {
  using behaviour_fixtures::Action;
  using behaviour_fixtures::Countdown;
  for (uint32_t classByte : {uint32_t(CLASS_Infantry), 0x48u}) {
    SCOPED_TRACE(classByte);
    Soldier->Flags = (Soldier->Flags & ~0xFFu) | classByte;
    Unit = &World.Spawn(*Soldier, 100, 100);
    auto hide = std::make_unique<behaviour_hide>();
    hide->Rules.push_back(Countdown(50, {Action(ACT_End)}));
    Give(std::move(hide));
    // The rule lets 50 steps pass with the unit hidden and fires in the 51st, which ends the
    // behaviour; only then does the infantry unit show itself, while class byte 0x48 stays hidden.
    World.Steps(50);
    EXPECT_TRUE(Unit->Flags & OF_Hidden);
    EXPECT_TRUE(Runs(BEHAVIOUR_Hide));
    World.Step();
    EXPECT_FALSE(Runs(BEHAVIOUR_Hide));
    EXPECT_EQ(bool(Unit->Flags & OF_Hidden), classByte == 0x48u);
  }
}

namespace {

// A shuttle vehicle (class byte 0x4b, 64 px square, 2 px a step) of side 1
// with a noting weapon, facing toward larger x; an enemy on its way and
// one beside it, both standing still.
struct shuttle_scene {
  shuttle_scene() {
    combat_fixtures::MakeEnemies(World.W());
    Gun = &World.Hold(combat_fixtures::MakeNotingWeapon(2));
    auto type = std::make_unique<vehicle_stand_in_type>();
    type->unit_type::operator=(*MakeInfantry(1));
    type->Flags = (type->Flags & ~0xFFu) | 0x4Bu;
    type->SizeX = type->SizeY = fixed(64);
    type->Speed = 5120;
    type->WeaponType = 2;
    Type = &World.Hold(std::move(type));
    unit_type &soldier = World.Hold(MakeInfantry(3));
    Ahead = &World.Spawn(soldier, 300, 20);
    Beside = &World.Spawn(soldier, 200, 100);
    for (unit_object *u : {Ahead, Beside}) {
      u->Side = 2;
      Behave(*u, BEHAVIOUR_Trigger, 0);
    }
  }
  // A shuttle from (x, 0) whose ticks start at tickCount.
  void Start(int x, int32_t tickCount = 0) {
    if (Bus) World.RemoveObject(*Bus);
    auto made = std::make_unique<vehicle_stand_in>();
    EXPECT_EQ(made->Init(Type, fixed(x), fixed(0), fixed(0), &World.W()), RES_Ok);
    made->Side = 1;
    made->Facing = 128;
    made->TickCount = tickCount;
    Bus = static_cast<vehicle_stand_in *>(World.W().AddObject(std::move(made)));
  }
  behaviour_shuttle *Running() { return dynamic_cast<behaviour_shuttle *>(MindOf(*Bus)->List.Running()); }

  mini_world World{64, 64};
  vehicle_stand_in_type *Type;
  vehicle_stand_in *Bus = nullptr;
  combat_fixtures::noting_weapon *Gun;
  unit_object *Ahead, *Beside;
};

struct Shuttles : ::testing::Test, shuttle_scene {};

} // namespace

TEST_F(Shuttles, AShuttleDrivesOffTheEdgeStaysAwayTurnsAboutAndComesBack) {
  Start(0);
  ASSERT_NE(Running(), nullptr) << "a vehicle of class byte 0x4b starts shuttling";
  // X is the left side of the box, so at this value the vehicle's right side just touches the
  // bound.
  const fixed edge = World.Bounds().x1 - Type->SizeX;
  int steps = 0;
  while (Running()->State != SHUTTLE_Away && steps < 1000) {
    World.Step();
    ++steps;
    // The step that changes the state to away also hides the vehicle, so visibility is checked
    // only if the state still isn't away after the step.
    if (Running()->State != SHUTTLE_Away) {
      ASSERT_FALSE(Bus->Flags & OF_Hidden);
    }
  }
  ASSERT_EQ(Running()->State, SHUTTLE_Away);
  EXPECT_EQ(Bus->X, edge);
  EXPECT_EQ(Bus->Y, fixed(0));
  EXPECT_TRUE(Bus->Flags & OF_Hidden);
  EXPECT_EQ(OrdersOf(*Bus).CurrentKind(), ORDER_Idle);
  // Back 512 steps later, having stood at the edge.
  int away = 0;
  while (Running()->State == SHUTTLE_Away && away < 1000) {
    World.Step();
    ++away;
    if (Running()->State == SHUTTLE_Away) {
      ASSERT_TRUE(Bus->Flags & OF_Hidden);
    }
  }
  EXPECT_EQ(away, 512);
  EXPECT_EQ(Bus->X, edge);
  EXPECT_FALSE(Bus->Flags & OF_Hidden);
  EXPECT_EQ(Bus->Facing, 0);
  // Back the other way.
  World.Steps(100);
  // 100 steps at 2 px make 200 px at most; asking for 150 leaves room for getting under way.
  EXPECT_LT(Bus->X, edge - fixed(150));
  EXPECT_EQ(OrdersOf(*Bus).CurrentKind(), ORDER_Drive);
}

TEST_F(Shuttles, AShuttleFiresEvery32TicksAtWhatItsOwnBoxRunsInto) {
  // Starting at tick 5 puts the first search 27 steps in, at tick 32, so firing counted from the
  // start of the behaviour instead of from the tick would fail.
  Start(100, 5);
  std::vector<int32_t> ticks;
  for (int i = 0; i < 300; ++i) {
    const size_t before = Gun->Shots.size();
    // Read before the step, because the step advances the count and the search goes by the value
    // it had beforehand.
    const int32_t tick = Bus->TickCount;
    World.Step();
    if (Gun->Shots.size() != before) ticks.push_back(tick);
  }
  // The box passes over the soldier ahead for 38 steps: one or two shots,
  // on search ticks, all at it; the one beside the way is never shot.
  ASSERT_FALSE(ticks.empty());
  // The overlap lasts from x = 236, where the front reaches the soldier at 300, to x = 312, where
  // the rear leaves him: 76 px, or 38 steps. With a search every 32 ticks that gives at least one
  // shot and at most two.
  for (int32_t t : ticks)
    EXPECT_EQ(t % 32, 0) << t;
  for (const auto &shot : Gun->Shots) {
    EXPECT_EQ(shot.Shooter, Bus);
    EXPECT_EQ(shot.Target, Ahead);
  }
  // Without its weapon it drives on and shoots nothing.
  Gun->Shots.clear();
  Start(100, 0);
  // No weapon of type 9 is in this world. The change is made on the vehicle alone, so its type
  // still names the noting weapon.
  Bus->WeaponType = 9;
  World.Steps(300);
  EXPECT_TRUE(Gun->Shots.empty());
  EXPECT_GT(Bus->X, fixed(300));
}

TEST(ShuttleBehaviour, TwoRunsGiveTheSameStateHash) {
  uint64_t hashes[2];
  for (uint64_t &hash : hashes) {
    headless_world::SetRandomPosition(0);
    shuttle_scene scene;
    scene.Start(100, 3);
    scene.World.Steps(900);
    EXPECT_EQ(scene.Running()->State, SHUTTLE_Driving);
    hash = scene.World.StateHash();
  }
  EXPECT_EQ(hashes[0], hashes[1]);
}
