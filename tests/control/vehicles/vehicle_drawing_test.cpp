#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/renderer.h"
#include "tests/control/vehicles/vehicle_fixtures.h"

using namespace vehicle_fixtures;

namespace {

// The turret's frames: 8 directions from frame FIXTURE_TurretFrames on.
constexpr int32_t FIXTURE_TurretFrames = 400;
constexpr int32_t FIXTURE_Frames = 420;

void GiveFrames(object_type &t) {
  t.Frames.Sprites.Reserve(FIXTURE_Frames);
  for (int i = 0; i < FIXTURE_Frames; ++i)
    t.Frames.Sprites.PushBack(sprite());
}

struct VehicleDrawing : ::testing::Test {
  VehicleDrawing() : Screen(nullptr, 16, 16, nullptr) {
    Screen.Width = 800;
    Screen.Height = 600;
    for (uint32_t subclass : {VEHICLE_Tank, VEHICLE_Mount}) {
      auto t = MakeVehicle(int32_t(subclass), subclass, 2, {});
      GiveFrames(*t);
      t->HotX = 20;
      t->HotY = 10;
      dir_anim_record turret(UA_Turret);
      turret.FirstFrame = FIXTURE_TurretFrames;
      turret.FrameCount = 8;
      turret.Directions = 8;
      t->Anims.PushBack(turret);
      World.Hold(std::move(t));
    }
    auto soldier = MakeSoldier(1, 0x13);
    GiveFrames(*soldier);
    soldier->HotX = 6;
    soldier->HotY = 30;
    World.Hold(std::move(soldier));
  }
  vehicle_object &Spawn(uint32_t subclass) {
    vehicle_object &v = *As<vehicle_object>(&World.Spawn(*World.FindType(int32_t(subclass)), 0, 0));
    Behave(v, BEHAVIOUR_Trigger, 0);
    return v;
  }
  // What the drawing queued: the frame of each item in the type and the
  // point it was queued at.
  struct drawn {
    const object_type *Type;
    int Frame, X, Y;
  };
  std::vector<drawn> Draw(vehicle_object &v, int x, int y) {
    Screen.Current->Clear();
    v.Draw(Screen, x, y);
    std::vector<drawn> out;
    for (std::size_t i = 0; i < Screen.Current->Size(); ++i) {
      const draw_item &item = (*Screen.Current)[i];
      for (int32_t id : {int32_t(VEHICLE_Tank), int32_t(VEHICLE_Mount), 1}) {
        object_type *t = World.FindType(id);
        for (int f = 0; f < FIXTURE_Frames; ++f)
          if (item.Image == &t->Frames[std::size_t(f)]) out.push_back({t, f, item.X, item.Y});
      }
    }
    return out;
  }

  mini_world World{32, 32};
  renderer Screen;
};

} // namespace

TEST_F(VehicleDrawing, ATankDrawsItsTurretByItsOwnDirectionAndTheHulls) {
  // The turret frame: first + ((Turret + 128/8 + Facing - 32) mod 256) / 32.
  struct turret_case {
    uint8_t Turret, Facing;
    int Frame;
  } cases[] = {{0, 0, 7}, {0, 16, 0}, {64, 32, 2}, {200, 100, 0}, {255, 255, 7}, {100, 0, 2}};
  for (const turret_case &c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Turret) << " on " << int(c.Facing));
    vehicle_object &tank = Spawn(VEHICLE_Tank);
    tank.Turret = c.Turret;
    tank.Facing = c.Facing;
    std::vector<drawn> items = Draw(tank, 300, 200);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Frame, tank.Frame);
    EXPECT_EQ(items[1].Frame, FIXTURE_TurretFrames + c.Frame);
    EXPECT_EQ(items[1].X, 300 - 20);
    EXPECT_EQ(items[1].Y, 200 - 10);
  }
  // Neither while it dies nor when it is hidden.
  vehicle_object &tank = Spawn(VEHICLE_Tank);
  tank.Action.Current.Code = UA_DieStanding;
  EXPECT_EQ(Draw(tank, 300, 200).size(), 1u);
  tank.Flags |= OF_Hidden;
  EXPECT_TRUE(Draw(tank, 300, 200).empty());
}

TEST_F(VehicleDrawing, AMountDrawsItsFirstRiderOnTopWhoStaysHidden) {
  vehicle_object &mount = Spawn(VEHICLE_Mount);
  unit_object &rider = World.Spawn(*World.FindType(1), 100, 100);
  PutAboard(mount, rider, UNIT_NoSeat);
  World.Grid().Move(rider, fixed(10), fixed(2), fixed(0));
  std::vector<drawn> items = Draw(mount, 300, 200);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].Type, World.FindType(1));
  // The rider's offset (10, 2) px projected: (10 - 2) x 0.867 px right,
  // (10 + 2) / 2 px down; then the rider's own hot spot.
  EXPECT_EQ(items[1].X, 300 + 6 - 6);
  EXPECT_EQ(items[1].Y, 200 + 6 - 30);
  EXPECT_TRUE(rider.Flags & OF_Hidden);
  // A rider whose id names nothing, or an object of another side, is not
  // drawn (and that object is not left hidden).
  World.RemoveObject(rider);
  EXPECT_EQ(Draw(mount, 300, 200).size(), 1u);
  unit_object &stranger = World.Spawn(*World.FindType(1), 50, 50);
  stranger.Side = 4;
  array<int32_t> ids;
  ids.PushBack(stranger.ID);
  mount.SetCrew(ids);
  EXPECT_EQ(Draw(mount, 300, 200).size(), 1u);
  EXPECT_FALSE(stranger.Flags & OF_Hidden);
}
