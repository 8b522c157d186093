#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/audio/sound_list.h"
#include "engine/random_table.h"
#include "engine/result.h"
#include "tests/world/units/unit_fixtures.h"
#include "tests/world/world_fixtures.h"

using namespace unit_fixtures;
using world_fixtures::BytesWritten;
using world_fixtures::ExpectEveryTruncationFails;
using world_fixtures::ReadBytes;
using world_fixtures::WithWord;

namespace {

// A weapon that notes the progress of its shooter's action at each shot.
class noting_weapon : public weapon_type {
public:
  std::unique_ptr<base_type> Clone() const override { return MakeNothrow<noting_weapon>(*this); }
  int Work(event_arg subject, int event, event_arg a, event_arg b) override {
    if (event == EV_Fire) {
      Shots.push_back(EventPointer<unit_object>(a)->Action.Progress);
      Targets.push_back(EventPointer<world_object>(b));
      EXPECT_EQ(EventPointer<weapon_type>(subject), this);
    }
    return weapon_type::Work(subject, event, a, b);
  }
  std::vector<int32_t> Shots;
  std::vector<world_object *> Targets;
};

struct UnitActions : ::testing::Test {
  UnitActions() {
    auto w = std::make_unique<noting_weapon>();
    w->SetDefaults();
    w->TypeID = 2;
    w->ShotDelay = 7;
    w->AmmoPerShot = 2;
    Weapon = &World.Hold(std::move(w));
    auto t = MakeInfantry(1);
    t->WeaponType = 2;
    Soldier = &World.Hold(std::move(t));
    Unit = &World.Spawn(*Soldier, 0, 0);
    Other = &World.Spawn(*Soldier, 100, 0);
  }

  anim_record &Anim(int32_t code) { return *Soldier->FindAnimRecord(code); }
  void Start(int32_t code, int32_t p1 = 0, int32_t p2 = 0) {
    ASSERT_EQ(Unit->Action.SetAction(*Unit, unit_action(code, p1, p2), true), RES_Ok);
  }
  // The unit's own step, without the orders of a tick.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i)
      Unit->Action.Step(*Unit);
  }

  unit_world World{64, 64};
  noting_weapon *Weapon;
  unit_type *Soldier;
  unit_object *Unit;
  unit_object *Other;
};

} // namespace

TEST(UnitActionRecords, RoundTripAndRefuseOtherVersionsAndShortRecords) {
  action_state state;
  state.Current = unit_action(UA_Walk, 100, -200);
  state.Current.P8 = 8;
  state.Pending = unit_action(UA_Fire, 0x80000002);
  state.Pending.P5 = -5;
  state.Progress = 12345;
  std::vector<uint8_t> bytes = BytesWritten([&](file_stream *f) { EXPECT_EQ(state.Write(*f), RES_Ok); });
  ASSERT_EQ(bytes.size(), 4u + 2 * 40 + 4);
  action_state back;
  ASSERT_EQ(ReadBytes(bytes, [&](file_stream &f) { return back.Read(f); }), RES_Ok);
  EXPECT_EQ(back.Current, state.Current);
  EXPECT_EQ(back.Pending, state.Pending);
  EXPECT_EQ(back.Progress, 12345);
  ExpectEveryTruncationFails(bytes, [](file_stream &f) {
    action_state s;
    return s.Read(f);
  });
  // The state's version, then each action's.
  for (size_t at : {0u, 4u, 44u}) {
    action_state s;
    EXPECT_EQ(ReadBytes(WithWord(bytes, at, 2), [&](file_stream &f) { return s.Read(f); }),
              at == 0 ? RES_Version : RES_Fail)
        << at;
  }
  std::vector<uint8_t> one =
      BytesWritten([&](file_stream *f) { EXPECT_EQ(state.Pending.Write(*f), RES_Ok); });
  unit_action a;
  EXPECT_EQ(ReadBytes(WithWord(one, 0, 0), [&](file_stream &f) { return a.Read(f); }), RES_Version);
}

TEST_F(UnitActions, ProgressRestartsTheCycleAtZeroNotAtTheRemainder) {
  Anim(UA_LieDown).Speed = 7000;
  Start(UA_LieDown);
  std::vector<int32_t> seen;
  for (int i = 0; i < 4; ++i) {
    Step();
    seen.push_back(Unit->Action.Progress);
  }
  // 28000 would pass the cycle: the lie-down ends on that step and the unit
  // idles from the first frame.
  EXPECT_EQ(seen, (std::vector<int32_t>{7000, 14000, 21000, 0}));
  EXPECT_EQ(Unit->Action.Current.Code, UA_Stand);
}

TEST_F(UnitActions, PendingActionsWaitForTheCurrentOneAndIdleGivesWayAtOnce) {
  ASSERT_EQ(Unit->Action.Current.Code, UA_Stand);
  EXPECT_EQ(Unit->Action.SetAction(*Unit, unit_action(UA_Binoculars), false), RES_Ok);
  EXPECT_EQ(Unit->Action.Current.Code, UA_Stand);
  Step();
  EXPECT_EQ(Unit->Action.Current.Code, UA_Binoculars);
  EXPECT_EQ(Unit->Action.Pending.Code, UA_None);
  // The binoculars hold until something else is pending.
  Step(20);
  EXPECT_EQ(Unit->Action.Current.Code, UA_Binoculars);
  // An action the type has no animation for is refused and changes nothing.
  Soldier->Anims.Clear();
  EXPECT_EQ(Unit->Action.SetAction(*Unit, unit_action(UA_Walk, 1, 2), true),
            action_state::ACTION_NoAnimation);
  EXPECT_EQ(Unit->Action.Current.Code, UA_Binoculars);
}

TEST_F(UnitActions, TheFrameFollowsFacingAndProgress) {
  Start(UA_Binoculars);
  const anim_record &r = Anim(UA_Binoculars);
  // Facing 32 is the first direction; 64 the next of eight.
  Unit->Facing = 32;
  Unit->Action.UpdateFrame(*Unit);
  EXPECT_EQ(Unit->Frame, r.FirstFrame);
  Unit->Facing = 64;
  Unit->Action.Progress = ANIM_Cycle;
  Unit->Action.UpdateFrame(*Unit);
  EXPECT_EQ(Unit->Frame, r.FirstFrame + 2 + 1);
  // An animation without frames shows the standing one.
  Anim(UA_Binoculars).FrameCount = 0;
  Unit->Action.UpdateFrame(*Unit);
  EXPECT_EQ(Unit->Frame, Anim(UA_Stand).FirstFrame + 2 + 1);
}

TEST_F(UnitActions, AShotLeavesOncePerCycleAtTheFireMomentWhereverTheMomentLies) {
  struct moment_case {
    int8_t Moment;
    int32_t FiredAt; // the progress of the step that fires
  };
  // Eight steps of 3200 a cycle. A moment at or past the end of the cycle,
  // or before its start, is held inside it: it fires once all the same.
  for (const moment_case &c : std::vector<moment_case>{{50, 12800 + 3200},
                                                       {49, 12800},
                                                       {0, 3200},
                                                       {-5, 3200},
                                                       {99, ANIM_Cycle},
                                                       {100, ANIM_Cycle},
                                                       {127, ANIM_Cycle}}) {
    SCOPED_TRACE(int(c.Moment));
    Weapon->Shots.clear();
    Soldier->FireMoment[0] = c.Moment;
    Unit->Ammo = 100;
    Start(UA_Fire, Other->ID);
    Unit->Action.Progress = 0;
    Step(8 + 1);
    ASSERT_EQ(Weapon->Shots.size(), 1u);
    EXPECT_EQ(Weapon->Shots[0], c.FiredAt);
    EXPECT_EQ(Weapon->Targets[0], Other);
    // The shot takes the weapon's ammunition and sets its cooldown.
    EXPECT_EQ(Unit->Ammo, 98);
    EXPECT_EQ(Unit->Cooldown, 7);
  }
}

TEST_F(UnitActions, FiringEndsWithoutAmmunitionOrTargetAndNeedsAWeaponType) {
  Soldier->FireMoment[0] = 10;
  Unit->Ammo = 0;
  Start(UA_Fire, Other->ID);
  Step();
  EXPECT_EQ(Unit->Action.Current.Code, UA_Stand);
  // The target gone: no shot, and the action ends.
  Unit->Ammo = 5;
  Start(UA_Fire, Other->ID + 7);
  Step();
  EXPECT_TRUE(Weapon->Shots.empty());
  EXPECT_EQ(Unit->Action.Current.Code, UA_Stand);
  // A weapon id that names a type of another kind fires nothing.
  Unit->WeaponType = Soldier->TypeID;
  Start(UA_Fire, Other->ID);
  Step(9);
  EXPECT_TRUE(Weapon->Shots.empty());
  EXPECT_EQ(Unit->Ammo, 5);
  // The second weapon is the type's, and needs no ammunition of its own.
  Soldier->Params[PARAM_SecondWeapon] = Weapon->TypeID;
  Soldier->FireMoment[2] = 10;
  Unit->Ammo = 0;
  Start(UA_Second, Other->ID);
  Step(9);
  EXPECT_EQ(Weapon->Shots.size(), 1u);
  EXPECT_EQ(Unit->Ammo, 0);
}

TEST_F(UnitActions, FootstepsFallAtAQuarterAndThreeQuartersOfTheCycle) {
  // Footstep sounds of the unit's type; without a sound device each one
  // still draws its choice from the random table.
  Soldier->Sounds.PushBack(World.Sounds().Add("step.wav", SOUND_CategoryStepEarth));
  point2d far = World.CellPoint(60, 32);
  Start(UA_Walk, far.x.Raw, far.y.Raw);
  std::vector<int32_t> steps;
  for (int i = 0; i < 16; ++i) {
    const int before = random_index;
    Step();
    if (random_index != before) steps.push_back(Unit->Action.Progress);
  }
  // 3200 a step: 6400 is reached, not passed, so the foot falls at 9600;
  // the same at 19200.
  EXPECT_EQ(steps, (std::vector<int32_t>{9600, 22400, 9600, 22400}));
}

TEST_F(UnitActions, WalkingReachesThePointEvenWhenSlowWithoutPassingIt) {
  struct walk_case {
    int32_t Speed;
    int Dx, Dy; // the point, in pixels from the unit
  };
  for (const walk_case &c :
       std::vector<walk_case>{{512, 40, 0}, {512, -30, 70}, {5, 1, -1}, {9, 0, 2}, {100, 3, 97}}) {
    SCOPED_TRACE(testing::Message() << c.Speed << " to " << c.Dx << "," << c.Dy);
    World.Grid().Move(*Unit, fixed(0), fixed(0), fixed(0));
    Unit->Speed = c.Speed;
    const int32_t px = c.Dx * 256, py = c.Dy * 256;
    Start(UA_Walk, px, py);
    const int32_t step = std::max(1, c.Speed / 10);
    int steps = 0;
    int64_t last = INT64_MAX;
    while (Unit->Action.Current.Code == UA_Walk && steps < 100000) {
      Step();
      ++steps;
      // Never farther from the point on either axis than before.
      int64_t left = std::max(std::abs(int64_t(px) - Unit->X.Raw), std::abs(int64_t(py) - Unit->Y.Raw));
      EXPECT_LE(left, last);
      last = left;
    }
    EXPECT_EQ(Unit->Action.Current.Code, UA_Stand);
    EXPECT_LT(std::abs(int64_t(px) - Unit->X.Raw), step);
    EXPECT_LT(std::abs(int64_t(py) - Unit->Y.Raw), step);
  }
}

TEST_F(UnitActions, AUnitWithinOneStepFinishesWithoutMovingOrANewFrame) {
  Start(UA_Walk, 50, -50);
  Unit->Frame = -7;
  Step();
  EXPECT_EQ(Unit->X, fixed(0));
  EXPECT_EQ(Unit->Y, fixed(0));
  EXPECT_EQ(Unit->Action.Current.Code, UA_Stand);
  EXPECT_NE(Unit->Frame, -7); // the idle action's start chose it
}

TEST_F(UnitActions, CrawlingGoesAPixelAStepAndEndsOnThePoint) {
  Start(UA_Crawl, 5 * 256 + 100, 0);
  EXPECT_EQ(Unit->Facing, 128);
  int steps = 0;
  while (Unit->Action.Current.Code == UA_Crawl && steps < 100) {
    Step();
    ++steps;
  }
  EXPECT_EQ(Unit->X.Raw, 5 * 256 + 100);
  EXPECT_EQ(Unit->Y.Raw, 0);
  // Five pixels, the snap onto the point, and the step that finds it there.
  EXPECT_EQ(steps, 7);
}

TEST_F(UnitActions, DyingHoldsTheLastFrame) {
  Start(UA_DieStanding);
  EXPECT_EQ(Unit->Mover, nullptr);
  Step(30);
  EXPECT_EQ(Unit->Action.Current.Code, UA_DieStanding);
  EXPECT_EQ(Unit->Action.Progress, ANIM_Cycle);
  const anim_record &r = Anim(UA_DieStanding);
  const int perDirection = r.FrameCount / 8;
  EXPECT_EQ((Unit->Frame - r.FirstFrame) % perDirection, perDirection - 1);
}

TEST_F(UnitActions, TreatingAndRepairingRaiseHealthToTheFullAndEnd) {
  Other->Health = 25600 - 60;
  Start(UA_Treat, Other->ID);
  Step(2);
  EXPECT_EQ(Other->Health, 25600 - 10);
  EXPECT_EQ(Unit->Action.Current.Code, UA_Treat);
  Step();
  EXPECT_EQ(Other->Health, 25600);
  EXPECT_EQ(Unit->Action.Current.Code, UA_Stand);
  // A thousandth of the maximum a step.
  Other->Health = 1000;
  Start(UA_Repair, Other->ID);
  Step(3);
  EXPECT_EQ(Other->Health, 1000 + 3 * 25);
  // The target gone: the action ends at once.
  Start(UA_Treat, 12345);
  Step();
  EXPECT_EQ(Unit->Action.Current.Code, UA_Stand);
}

TEST_F(UnitActions, IdleUnitsThatMayHealHealThemselvesEveryFourthTick) {
  Unit->Health = 1000;
  Unit->TickCount = 3;
  Step();
  EXPECT_EQ(Unit->Health, 1000);
  Unit->Abilities = CAP_Heal;
  Step();
  EXPECT_EQ(Unit->Health, 1000);
  Unit->TickCount = 4;
  Step();
  EXPECT_EQ(Unit->Health, 1025);
  Unit->Health = 25600 - 10;
  Step();
  EXPECT_EQ(Unit->Health, 25600);
  Unit->Health = 0;
  Step();
  EXPECT_EQ(Unit->Health, 0);
}

TEST_F(UnitActions, DrivingStraightFollowsTheFacingUntilTheEdgeOfTheWorld) {
  Unit->Facing = 128; // toward larger x
  Start(UA_DriveStraight);
  Unit->Speed = 2560;
  Step();
  EXPECT_EQ(Unit->X.Raw, 256);
  EXPECT_EQ(Unit->Y.Raw, 0);
  // At the edge an infantry unit stays where it is, still driving.
  World.Grid().Move(*Unit, World.Bounds().x1 - Unit->SizeX, fixed(0), fixed(0));
  Step();
  EXPECT_EQ(Unit->X, World.Bounds().x1 - Unit->SizeX);
  EXPECT_EQ(Unit->Action.Current.Code, UA_DriveStraight);
}

namespace {

struct Vehicles : ::testing::Test {
  Vehicles() {
    Type.unit_type::operator=(*MakeInfantry(1));
    Type.Flags = (Type.Flags & ~0xFFu) | CLASS_Vehicle | (1u << 4);
    EXPECT_EQ(Jeep.Init(&Type, fixed(0), fixed(0), fixed(0), &World.W()), RES_Ok);
  }
  void Drive(int x, int y) {
    ASSERT_EQ(Jeep.Action.SetAction(Jeep, unit_action(UA_Walk, x * 256, y * 256), true), RES_Ok);
  }
  // Steps until the drive ends: the steps taken, or -1.
  int Until(int most) {
    for (int i = 1; i <= most; ++i) {
      Jeep.Action.Step(Jeep);
      if (Jeep.Action.Current.Code != UA_Walk) return i;
    }
    return -1;
  }

  unit_world World{64, 64};
  vehicle_stand_in_type Type;
  vehicle_stand_in Jeep;
};

} // namespace

TEST_F(Vehicles, AFastVehicleReachesAPointBesideItInsteadOfCirclingIt) {
  // Ten pixels a step turn in circles about fifty pixels across: points
  // close by on either side lie inside them.
  Jeep.Speed = 25600;
  struct point_case {
    int X, Y;
  };
  for (const point_case &c : std::vector<point_case>{
           {0, 40}, {0, -40}, {40, 40}, {-40, 0}, {-40, 40}, {20, 90}, {300, 0}, {0, -300}}) {
    SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
    World.Grid().Move(Jeep, fixed(0), fixed(0), fixed(0));
    Jeep.Facing = 0;
    Drive(c.X, c.Y);
    EXPECT_GT(Until(400), 0);
    EXPECT_LT(std::abs(Jeep.X.Raw - c.X * 256), 32 * 256);
    EXPECT_LT(std::abs(Jeep.Y.Raw - c.Y * 256), 32 * 256);
  }
}

TEST_F(Vehicles, AStepLongerThanTheArrivalBoxEndsOnThePointNotPastIt) {
  Jeep.Speed = 40960; // 16 px a step
  Jeep.Facing = 128;
  Drive(100, 0);
  std::vector<int> xs;
  while (Jeep.Action.Current.Code == UA_Walk && xs.size() < 20) {
    Jeep.Action.Step(Jeep);
    xs.push_back(Jeep.X.Raw / 256);
  }
  // 16 px a step up to the box around the point; never beyond it.
  EXPECT_EQ(xs, (std::vector<int>{16, 32, 48, 64, 80, 80}));
  Jeep.Speed = 256000; // 100 px a step
  World.Grid().Move(Jeep, fixed(0), fixed(0), fixed(0));
  Drive(60, 0);
  Jeep.Action.Step(Jeep);
  EXPECT_EQ(Jeep.X, fixed(60));
}

TEST_F(Vehicles, APointBehindIsReachedBackingUpWhileTurning) {
  Jeep.Speed = 1000;
  Jeep.Facing = 128; // toward larger x
  Drive(-200, 0);
  Jeep.Action.Step(Jeep);
  // The point lies straight behind: the vehicle turns by 8 and backs.
  EXPECT_TRUE(Jeep.Facing == 120 || Jeep.Facing == 136) << int(Jeep.Facing);
  EXPECT_LT(Jeep.X.Raw, 0);
}

TEST_F(Vehicles, TheEngineSoundStopsWhenTheDriveChangesAndWhenTheVehicleStops) {
  Jeep.Speed = 2560;
  Drive(100, 0);
  Jeep.Action.Step(Jeep);
  EXPECT_TRUE(Jeep.Running);
  // Driving on to another point keeps the sound.
  Drive(100, 50);
  Jeep.Action.Step(Jeep);
  EXPECT_EQ(Jeep.Starts, 1);
  EXPECT_EQ(Jeep.Stops, 0);
  // Driving straight on instead: the old sound stops before a new one.
  ASSERT_EQ(Jeep.Action.SetAction(Jeep, unit_action(UA_DriveStraight), true), RES_Ok);
  EXPECT_EQ(Jeep.Stops, 1);
  Jeep.Action.Step(Jeep);
  EXPECT_EQ(Jeep.Starts, 2);
  // At rest, or arrived with nothing more to drive to, it stops.
  ASSERT_EQ(Jeep.Action.SetAction(Jeep, unit_action(UA_Stand), true), RES_Ok);
  EXPECT_FALSE(Jeep.Running);
  Drive(Jeep.X.ToInt() + 10, Jeep.Y.ToInt());
  Jeep.Action.Step(Jeep);
  EXPECT_FALSE(Jeep.Running);
  EXPECT_EQ(Jeep.Action.Current.Code, UA_Stand);
  // Dying stops it too.
  Drive(300, 300);
  Jeep.Action.Step(Jeep);
  ASSERT_TRUE(Jeep.Running);
  ASSERT_EQ(Jeep.Action.SetAction(Jeep, unit_action(UA_DieStanding), true), RES_Ok);
  EXPECT_FALSE(Jeep.Running);
}
