#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "control/behaviours/behaviour.h"
#include "control/orders/combat_orders.h"
#include "control/orders/movement_orders.h"
#include "tests/control/behaviours/combat_fixtures.h"
#include "tests/control/units/unit_fixtures.h"
#include "world/combat/combat_rules.h"

using namespace unit_fixtures;

namespace {

// Soldiers of sides 1 and 2 on a flat headless world (path and height
// cells of 16 px, the origin in the middle); their weapon reaches 100 px,
// the second weapon 40 px; they see 100 px.
struct fight_scene {
  fight_scene() {
    combat_fixtures::MakeEnemies(World.W());
    Gun = &World.Hold(combat_fixtures::MakeNotingWeapon(2, 100));
    Grenade = &World.Hold(combat_fixtures::MakeNotingWeapon(3, 40));
    auto soldier = MakeInfantry(1);
    soldier->WeaponType = 2;
    soldier->Params[PARAM_SecondWeapon] = 3;
    soldier->Speed = 600;
    Soldier = &World.Hold(std::move(soldier));
  }
  // A soldier of the side at the pixel point, facing toward larger x,
  // running a behaviour of the kind (a passive one for kind 0).
  unit_object &Put(int x, int y, int32_t side, int32_t kind = 0, int32_t tickCount = 1) {
    unit_object &u = World.Spawn(*Soldier, x, y);
    u.Side = side;
    u.Facing = 128;
    u.TickCount = tickCount;
    Behave(u, kind == 0 ? BEHAVIOUR_Trigger : kind, 0);
    OrdersOf(u).Clear();
    return u;
  }
  template <typename T> T &Running(unit_object &u) { return static_cast<T &>(*MindOf(u)->List.Running()); }
  // Gives the unit an attack of the kind on the target as its only
  // behaviour.
  void Attack(unit_object &u, const world_object &target, int32_t kind = BEHAVIOUR_Attack) {
    Behave(u, kind, HUNT_Approach);
    if (auto *a = dynamic_cast<behaviour_attack *>(MindOf(u)->List.Running())) a->Target = target.ID;
    if (auto *a = dynamic_cast<behaviour_attack2 *>(MindOf(u)->List.Running())) a->Target = target.ID;
  }
  int32_t RunningKind(unit_object &u) {
    behaviour *b = MindOf(u)->List.Running();
    return b ? b->GetKind() : 0;
  }
  // The fire order the unit holds: its target, 0 for none.
  int32_t FiringAt(unit_object &u) {
    auto *fire = dynamic_cast<order_attack *>(OrdersOf(u).Current());
    return fire ? fire->TargetID : 0;
  }
  // Raises the height cells of the map's column at pixel x into a ridge
  // that blocks the path cells under it too.
  void Ridge(int x) {
    for (int y = int(World.Bounds().y0.ToInt()); y < World.Bounds().y1.ToInt(); y += WORLD_CellPixels) {
      int cx = x, cy = y;
      World.W().PointToHeightCell(&cx, &cy);
      World.W().Heights.Set(cx, cy, 200);
      World.Wall(cx, cy, cx, cy);
    }
  }

  mini_world World{64, 64};
  combat_fixtures::noting_weapon *Gun, *Grenade;
  unit_type *Soldier;
};

struct Fighting : ::testing::Test, fight_scene {};

} // namespace

TEST_F(Fighting, GuardAndSentrySearchOnTheThirtySecondTickInsideTheirFieldOfView) {
  struct row {
    const char *name;
    int32_t kind;
    int x, y;   // the enemy
    bool Found; // at the search tick
  } rows[] = {
      {"guard, ahead", BEHAVIOUR_Guard, 60, 0, true},
      {"guard, aside in the cone", BEHAVIOUR_Guard, 50, 60, true},
      {"guard, behind", BEHAVIOUR_Guard, -60, 0, false},
      {"guard, beyond its sight", BEHAVIOUR_Guard, 130, 0, false},
      {"sentry, ahead", BEHAVIOUR_Sentry, 60, 0, true},
      {"sentry, behind", BEHAVIOUR_Sentry, -60, 0, false},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.name);
    fight_scene s;
    // Five ticks before a search tick; the first step gives the idle order
    // and starts watching.
    unit_object &u = s.Put(0, 0, 1, r.kind, 32 * 3 - 5);
    unit_object &enemy = s.Put(r.x, r.y, 2);
    std::vector<int32_t> targets;
    for (int step = 0; step < 8; ++step) {
      s.World.Step();
      targets.push_back(r.kind == BEHAVIOUR_Guard ? s.Running<behaviour_guard>(u).Target
                                                  : s.Running<behaviour_sentry>(u).Target);
    }
    const int32_t seen = r.Found ? enemy.ID : 0;
    EXPECT_EQ(targets, (std::vector<int32_t>{0, 0, 0, 0, 0, seen, seen, seen}));
    EXPECT_EQ(s.FiringAt(u), seen);
    if (!r.Found) {
      EXPECT_EQ(OrdersOf(u).CurrentKind(), ORDER_Idle);
    }
  }
}

TEST_F(Fighting, AGuardFiresAtTheFirstEnemyFoundASentryAtTheNearest) {
  // The farther one lies in an earlier row of the spatial grid's scan.
  for (int32_t kind : {BEHAVIOUR_Guard, BEHAVIOUR_Sentry}) {
    SCOPED_TRACE(kind);
    fight_scene s;
    unit_object &u = s.Put(0, 0, 1, kind, 0);
    unit_object &far = s.Put(90, -60, 2);
    unit_object &near = s.Put(40, 30, 2);
    s.World.Steps(40);
    EXPECT_EQ(s.FiringAt(u), kind == BEHAVIOUR_Guard ? far.ID : near.ID);
  }
}

TEST_F(Fighting, AGuardThatLosesItsTargetIdlesAndSearchesAgain) {
  unit_object &u = Put(0, 0, 1, BEHAVIOUR_Guard, 0);
  unit_object &enemy = Put(60, 0, 2);
  World.Steps(34);
  ASSERT_EQ(FiringAt(u), enemy.ID);
  behaviour_guard &guard = Running<behaviour_guard>(u);
  enemy.Health = 0;
  World.Step();
  EXPECT_EQ(guard.State, GUARD_Idle);
  World.Step();
  EXPECT_EQ(guard.State, GUARD_Watching);
  EXPECT_EQ(OrdersOf(u).CurrentKind(), ORDER_Idle);
  // A new enemy is seen at the next search tick, not before.
  unit_object &next = Put(50, 10, 2);
  while (u.TickCount % 32 != 0) {
    World.Step();
    EXPECT_EQ(guard.State, GUARD_Watching);
  }
  World.Step();
  EXPECT_EQ(guard.Target, next.ID);
  EXPECT_EQ(guard.State, GUARD_Engaging);
}

TEST_F(Fighting, TheFirstChecksOfEachKindInTheirBindingOrder) {
  // What the first step does for a dead unit, and for a unit whose weapon
  // type the level lacks: whether the behaviour is done, and whether any
  // order was given.
  struct row {
    int32_t kind;
    bool DeadDone, UnarmedDone, UnarmedOrders;
  } rows[] = {
      {BEHAVIOUR_Guard, false, false, false}, {BEHAVIOUR_Attack, true, true, false},
      {BEHAVIOUR_Attack2, true, true, false}, {BEHAVIOUR_Roam, true, false, false},
      {BEHAVIOUR_Sentry, true, true, false},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.kind);
    fight_scene s;
    unit_object &enemy = s.Put(60, 0, 2);
    unit_object &dead = s.Put(0, 0, 1, r.kind);
    dead.Health = 0;
    unit_object &unarmed = s.Put(0, 40, 1, r.kind);
    unarmed.WeaponType = 9;
    if (r.kind == BEHAVIOUR_Attack2) unarmed.UnitType()->Params[PARAM_SecondWeapon] = 9;
    if (r.kind == BEHAVIOUR_Attack || r.kind == BEHAVIOUR_Attack2)
      for (unit_object *u : {&dead, &unarmed})
        s.Attack(*u, enemy, r.kind);
    // One step of the behaviours alone (the orders would let the dead one
    // die).
    MindOf(dead)->UpdateBehaviours(dead);
    MindOf(unarmed)->UpdateBehaviours(unarmed);
    EXPECT_EQ(s.RunningKind(dead) != r.kind, r.DeadDone);
    EXPECT_EQ(s.RunningKind(unarmed) != r.kind, r.UnarmedDone);
    EXPECT_EQ(OrdersOf(unarmed).Current() != nullptr, r.UnarmedOrders);
  }
}

TEST_F(Fighting, AnAttackClosesInFiresAndEndsWhenItsFireOrderIsDone) {
  unit_object &u = Put(-150, 0, 1);
  unit_object &enemy = Put(60, 0, 2);
  Attack(u, enemy);
  u.Ammo = 3;
  World.Step();
  EXPECT_EQ(OrdersOf(u).CurrentKind(), ORDER_MoveToObject);
  int steps = 0;
  while (RunningKind(u) == BEHAVIOUR_Attack && steps < 2000) {
    World.Step();
    ++steps;
  }
  EXPECT_NE(RunningKind(u), BEHAVIOUR_Attack);
  // It fired from within reach until the ammunition was gone.
  EXPECT_EQ(u.Ammo, 0);
  EXPECT_EQ(Gun->Shots.size(), 3u);
  for (const auto &shot : Gun->Shots)
    EXPECT_EQ(shot.Target, &enemy);
  EXPECT_LE(ObjectDistance(u, enemy), fixed(100));
}

TEST_F(Fighting, AnAttackEndsAtOnceOnATargetNotWorthAttackingAndKeepsApproachingOutOfSight) {
  // Gone and dead targets end it at its first step.
  for (bool removed : {true, false}) {
    fight_scene s;
    unit_object &u = s.Put(0, 0, 1);
    unit_object &enemy = s.Put(60, 0, 2);
    s.Attack(u, enemy);
    if (removed)
      s.World.RemoveObject(enemy);
    else
      enemy.Health = 0;
    MindOf(u)->UpdateBehaviours(u);
    EXPECT_NE(s.RunningKind(u), BEHAVIOUR_Attack);
  }
  // A target in range behind a ridge of the height grid is approached, not
  // fired at, however long the attack runs.
  unit_object &u = Put(0, 0, 1);
  unit_object &enemy = Put(80, 0, 2);
  Ridge(48);
  Attack(u, enemy);
  for (int i = 0; i < 300; ++i) {
    World.Step();
    EXPECT_NE(OrdersOf(u).CurrentKind(), ORDER_Attack);
  }
  EXPECT_EQ(RunningKind(u), BEHAVIOUR_Attack);
  EXPECT_TRUE(Gun->Shots.empty());
}

TEST_F(Fighting, ASecondWeaponAttackClosesToTheSecondWeaponsReach) {
  unit_object &u = Put(0, 0, 1);
  unit_object &enemy = Put(80, 0, 2);
  Attack(u, enemy, BEHAVIOUR_Attack2);
  int32_t weapon = 0;
  for (int i = 0; i < 600 && weapon == 0; ++i) {
    World.Step();
    if (auto *fire = dynamic_cast<order_attack *>(OrdersOf(u).Current())) weapon = fire->Weapon;
  }
  EXPECT_EQ(weapon, ATTACK_Second);
  // Within the second weapon's 40 px, which the first reached from afar.
  EXPECT_LE(ObjectDistance(u, enemy), fixed(40));
}

TEST_F(Fighting, ARoamIgnoresEnemiesBeyondItsRadiusFromHomeAndWandersWithinIt) {
  // The enemy is seen (sight 100 px) but out of reach (the weapon reaches
  // 30 px here); its centre is 66 px from the roamer's home.
  struct row {
    int32_t Radius;
    bool Chases;
  } rows[] = {{0, true}, {50, false}, {80, true}};
  for (const row &r : rows) {
    SCOPED_TRACE(r.Radius);
    fight_scene s;
    s.Gun->Range = 30;
    unit_object &u = s.Put(0, 0, 1, BEHAVIOUR_Roam, 0);
    s.Running<behaviour_roam>(u).Radius = r.Radius;
    s.Put(66, 0, 2);
    s.World.Steps(33);
    EXPECT_EQ(OrdersOf(u).CurrentKind() == ORDER_MoveToObject, r.Chases);
    EXPECT_EQ(s.Running<behaviour_roam>(u).State, r.Chases ? FIGHT_Chasing : FIGHT_Watching);
  }
  // Without enemies its walks lead to random points within the radius of
  // home (every one to home itself with radius 0).
  for (int32_t radius : {0, 60}) {
    SCOPED_TRACE(radius);
    fight_scene s;
    unit_object &u = s.Put(20, 10, 1, BEHAVIOUR_Roam, 0);
    s.Running<behaviour_roam>(u).Radius = radius;
    std::set<std::pair<int32_t, int32_t>> goals;
    const order *last = nullptr;
    for (int i = 0; i < 3000; ++i) {
      s.World.Step();
      const order *now = OrdersOf(u).Current();
      if (auto *move = dynamic_cast<const order_move *>(now); move && now != last)
        goals.insert({move->Target.x.Raw, move->Target.y.Raw});
      last = now;
    }
    ASSERT_FALSE(goals.empty());
    const point2d home = s.Running<behaviour_roam>(u).Home;
    for (auto [x, y] : goals) {
      EXPECT_LE(std::abs(x - home.x.Raw), radius * 256);
      EXPECT_LE(std::abs(y - home.y.Raw), radius * 256);
    }
    EXPECT_EQ(goals.size() > 1, radius != 0);
  }
}

TEST_F(Fighting, ARoamStopsAChaseThatTakesItBeyondItsRadius) {
  Gun->Range = 10;
  unit_object &u = Put(0, 0, 1, BEHAVIOUR_Roam, 1);
  behaviour_roam &roam = Running<behaviour_roam>(u);
  roam.Radius = 40;
  roam.State = FIGHT_Watching;
  roam.Home.Set(fixed(-100), fixed(0));
  unit_object &enemy = Put(80, 0, 2);
  roam.Target = enemy.ID;
  roam.State = FIGHT_Chasing;
  OrdersOf(u).SetOrder(std::make_unique<order_move_to_object>(point2d(fixed(86), fixed(6)), enemy.ID));
  World.Step();
  EXPECT_EQ(OrdersOf(u).CurrentKind(), ORDER_Idle);
  World.Step();
  EXPECT_EQ(roam.State, FIGHT_Watching);
}

TEST_F(Fighting, ASentryNearHomeStaysAndFartherWalksHomeAfterAOneInFourDraw) {
  for (int away : {20, 120}) {
    SCOPED_TRACE(away);
    fight_scene s;
    unit_object &u = s.Put(0, 0, 1, BEHAVIOUR_Sentry, 1);
    s.World.Step();
    behaviour_sentry &sentry = s.Running<behaviour_sentry>(u);
    ASSERT_EQ(sentry.State, FIGHT_Watching);
    const point2d home = sentry.Home;
    s.World.Grid().Move(u, fixed(away), fixed(0), fixed(0));
    int searches = 0, walkedAt = -1;
    for (int i = 0; i < 1000 && walkedAt < 0; ++i) {
      const bool search = u.TickCount % 32 == 0;
      s.World.Step();
      if (search) ++searches;
      if (OrdersOf(u).CurrentKind() == ORDER_Move) walkedAt = searches;
    }
    if (away <= 32) {
      EXPECT_EQ(walkedAt, -1);
      continue;
    }
    ASSERT_GT(walkedAt, 0);
    auto *move = dynamic_cast<order_move *>(OrdersOf(u).Current());
    EXPECT_EQ(move->Target.x, home.x);
    EXPECT_EQ(move->Target.y, home.y);
  }
}

TEST_F(Fighting, AnAttackInterruptingASentryHandsBackToItWhereItWas) {
  unit_object &u = Put(0, 0, 1, BEHAVIOUR_Sentry, 1);
  World.Step();
  behaviour_sentry &sentry = Running<behaviour_sentry>(u);
  const point2d home = sentry.Home;
  unit_object &enemy = Put(-60, 0, 2); // behind: the sentry does not see it
  auto attack = std::make_unique<behaviour_attack>();
  attack->Target = enemy.ID;
  MindOf(u)->List.Append(std::move(attack));
  World.Steps(20);
  ASSERT_EQ(RunningKind(u), BEHAVIOUR_Attack);
  EXPECT_EQ(FiringAt(u), enemy.ID);
  enemy.Health = 0;
  World.Step();
  // The attack is done; the sentry runs again from the next step, as it
  // was.
  ASSERT_EQ(RunningKind(u), BEHAVIOUR_Sentry);
  EXPECT_EQ(&Running<behaviour_sentry>(u), &sentry);
  EXPECT_EQ(sentry.State, FIGHT_Watching);
  EXPECT_EQ(sentry.Home.x, home.x);
}

TEST_F(Fighting, APatrolFightsWhatItMeetsThenWalksTheInterruptedLegAgain) {
  for (bool armed : {true, false}) {
    SCOPED_TRACE(armed);
    fight_scene s;
    unit_object &u = s.Put(-200, 0, 1);
    if (!armed) u.WeaponType = 0;
    auto patrol = std::make_unique<behaviour_patrol>();
    patrol->Route = {point2d(fixed(200), fixed(0))};
    patrol->EndMode = PATROL_Finish;
    MindOf(u)->List.Clear();
    MindOf(u)->List.Append(std::move(patrol));
    behaviour_patrol &p = s.Running<behaviour_patrol>(u);
    unit_object &enemy = s.Put(0, 40, 2);
    int fought = -1;
    for (int i = 0; i < 2000 && fought < 0; ++i) {
      s.World.Step();
      if (p.State == WALK_Fighting || (p.State == WALK_Waiting && MindOf(u)->List.WaitCount > 1)) fought = i;
    }
    ASSERT_GE(fought, 0) << "the patrol never met the enemy";
    // The leg was stepped back, to be walked again.
    EXPECT_EQ(p.Waypoint, 0);
    if (armed) {
      s.World.Step();
      EXPECT_EQ(s.FiringAt(u), enemy.ID);
      enemy.Health = 0;
      s.World.Steps(2);
    } else {
      // An unarmed one stands for 64 steps.
      for (int i = 0; i < 60; ++i) {
        s.World.Step();
        ASSERT_NE(OrdersOf(u).CurrentKind(), ORDER_Move) << i;
      }
      // It sees the enemy again as it waits; gone, the way is free.
      s.World.RemoveObject(enemy);
      s.World.Steps(70);
    }
    EXPECT_EQ(OrdersOf(u).CurrentKind(), ORDER_Move);
    EXPECT_EQ(p.Waypoint, 1);
    auto *move = dynamic_cast<order_move *>(OrdersOf(u).Current());
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->Target.x, fixed(200));
  }
}

TEST(CombatBehaviours, EachKindRunsTheSameTwice) {
  for (int32_t kind : {BEHAVIOUR_Guard, BEHAVIOUR_Attack, BEHAVIOUR_Attack2, BEHAVIOUR_Roam, BEHAVIOUR_Sentry,
                       BEHAVIOUR_Patrol}) {
    SCOPED_TRACE(kind);
    uint64_t hashes[2];
    for (uint64_t &hash : hashes) {
      headless_world::SetRandomPosition(7);
      fight_scene s;
      // Three of side 1 running the kind against three roaming enemies.
      std::vector<unit_object *> enemies;
      for (int i = 0; i < 3; ++i)
        enemies.push_back(&s.Put(150, -60 + 60 * i, 2, BEHAVIOUR_Roam, i * 11));
      for (int i = 0; i < 3; ++i) {
        unit_object &u = s.Put(-150, -60 + 60 * i, 1, kind == BEHAVIOUR_Patrol ? 0 : kind, i * 7);
        if (kind == BEHAVIOUR_Attack || kind == BEHAVIOUR_Attack2)
          s.Attack(u, *enemies[std::size_t(i)], kind);
        if (kind == BEHAVIOUR_Patrol) {
          auto patrol = std::make_unique<behaviour_patrol>();
          patrol->Route = {point2d(fixed(150), fixed(-60 + 60 * i)), point2d(fixed(-150), fixed(0))};
          MindOf(u)->List.Clear();
          MindOf(u)->List.Append(std::move(patrol));
        }
      }
      s.World.Steps(800);
      hash = s.World.StateHash();
    }
    EXPECT_EQ(hashes[0], hashes[1]);
  }
}

TEST_F(Fighting, FileValuesAtTheirExtremesNeitherOverflowNorWrap) {
  // A roam's radius of the largest value limits nothing: the enemy out of
  // reach is chased (radius x 256 taken in 64 bits), and its walks lead to
  // points clamped into the world's numbers.
  Gun->Range = 30;
  unit_object &roamer = Put(0, 0, 1, BEHAVIOUR_Roam, 0);
  Running<behaviour_roam>(roamer).Radius = INT32_MAX;
  Put(66, 0, 2);
  World.Steps(33);
  EXPECT_EQ(OrdersOf(roamer).CurrentKind(), ORDER_MoveToObject);
  // A weapon of the largest range reaches everything in sight.
  fight_scene s;
  s.Gun->Range = INT32_MAX;
  unit_object &guard = s.Put(0, 0, 1, BEHAVIOUR_Guard, 0);
  unit_object &enemy = s.Put(90, 0, 2);
  s.World.Steps(34);
  EXPECT_EQ(s.FiringAt(guard), enemy.ID);
  // A shuttle away since the smallest timer comes back at its next step.
  auto shuttle = std::make_unique<behaviour_shuttle>();
  shuttle->State = SHUTTLE_Away;
  shuttle->Timer = INT32_MIN;
  Behave(guard, 0, 0);
  MindOf(guard)->List.Append(std::move(shuttle));
  MindOf(guard)->UpdateBehaviours(guard);
  EXPECT_EQ(s.Running<behaviour_shuttle>(guard).State, SHUTTLE_Start);
}

namespace {

// Six sentries of side 1 facing five of side 2 across 80 px, their rifles
// hitting half the time at their range for a fifth of a soldier's health:
// the steps until one side is all dead (or 4000), how many of each side
// live then, and the state hash.
struct fight_result {
  int Steps = 0;
  int Alive[3] = {};
  uint64_t Hash = 0;
};

fight_result SquadFight() {
  headless_world::SetRandomPosition(11);
  fight_scene s;
  combat_fixtures::AddRifle(s.World.W(), 4, 100, 50, 20);
  s.Soldier->WeaponType = 4;
  std::vector<unit_object *> units;
  for (int i = 0; i < 6; ++i)
    units.push_back(&s.Put(-40, -40 + 16 * i, 1, BEHAVIOUR_Sentry, i * 5));
  for (int i = 0; i < 5; ++i) {
    unit_object &u = s.Put(40, -32 + 16 * i, 2, BEHAVIOUR_Sentry, i * 3);
    u.Facing = 0;
    units.push_back(&u);
  }
  fight_result r;
  auto count = [&] {
    r.Alive[1] = r.Alive[2] = 0;
    for (unit_object *u : units)
      if (!IsDead(u)) ++r.Alive[u->Side];
  };
  for (count(); r.Alive[1] > 0 && r.Alive[2] > 0 && r.Steps < 4000; count()) {
    s.World.Step();
    ++r.Steps;
  }
  r.Hash = s.World.StateHash();
  return r;
}

} // namespace

TEST(SquadFight, TwoSquadsFightUntilOneIsDeadTheSameWayTwice) {
  const fight_result a = SquadFight(), b = SquadFight();
  EXPECT_LT(a.Steps, 4000) << "the fight never ended";
  EXPECT_TRUE((a.Alive[1] == 0) != (a.Alive[2] == 0)) << a.Alive[1] << " against " << a.Alive[2];
  EXPECT_EQ(a.Steps, b.Steps);
  EXPECT_EQ(a.Alive[1], b.Alive[1]);
  EXPECT_EQ(a.Hash, b.Hash);
}
