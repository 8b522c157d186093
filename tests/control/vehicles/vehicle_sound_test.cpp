#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/audio/audio_system.h"
#include "engine/audio/sound_list.h"
#include "engine/result.h"
#include "platform/sound_library.h"
#include "tests/control/vehicles/vehicle_fixtures.h"
#include "tests/platform/sound_fixtures.h"
#include "tests/testing/temp_dir.h"

using namespace vehicle_fixtures;

namespace {

// A car with a looped engine sound on the headless world's silent device,
// driven by a driver toward a point far off.
struct VehicleSounds : ::testing::Test {
  VehicleSounds() {
    EXPECT_TRUE(sound_fixtures::WriteTone(Dir.File("engine.wav"), sound_fixtures::file_kind::Wav, 0.01));
    const int engine = World.Sounds().Add("engine.wav", SOUND_CategoryEngine);
    EXPECT_EQ(World.Sounds().LoadSamples(), RES_Ok);
    auto t = MakeVehicle(5, VEHICLE_Car, 2, {});
    t->Sounds.PushBack(engine);
    Type = &World.Hold(std::move(t));
    World.Hold(MakeSoldier(1, 0x13));
  }
  vehicle_object &Drive() {
    vehicle_object &car = *As<vehicle_object>(&World.Spawn(*Type, -300, -300));
    unit_object &driver = World.Spawn(*World.FindType(1), 300, 300);
    PutAboard(car, driver, UNIT_NoSeat);
    car.Action.SetAction(car, unit_action(UA_Walk, fixed(300).Raw, fixed(300).Raw), true);
    World.Steps(2);
    return car;
  }
  int Status(int channel) { return World.Headless.Audio->Library()->ChannelStatus(channel); }

  // Members are built in this order and destroyed in reverse: the directory has to exist before
  // the working directory moves into it, and the world goes first at the end.
  testing_support::temp_dir Dir;
  testing_support::scoped_cwd Cwd{Dir.Path()};
  mini_world World{64, 64};
  vehicle_type *Type;
};

} // namespace

TEST_F(VehicleSounds, TheEngineRunsWhileDrivingAndIsStoppedHoweverTheDriveEnds) {
  struct stop_case {
    const char *Name;
    std::function<void(vehicle_object &)> End;
  } cases[] = {
      {"coming to rest", [](vehicle_object &v) { v.Action.SetAction(v, unit_action(UA_Stand), true); }},
      {"driving straight on",
       [](vehicle_object &v) { v.Action.SetAction(v, unit_action(UA_DriveStraight), true); }},
      {"wrecked",
       [&](vehicle_object &v) {
         v.Health = 0;
         World.Steps(2);
       }},
      {"removed and purged",
       [&](vehicle_object &v) {
         World.RemoveObject(v);
         World.Steps(40);
       }},
  };
  for (const stop_case &c : cases) {
    SCOPED_TRACE(c.Name);
    vehicle_object &car = Drive();
    const int channel = car.EngineChannel;
    ASSERT_GE(channel, 0);
    EXPECT_EQ(Status(channel), platform::SOUND_StatusPlaying);
    // Driving on keeps the one channel.
    World.Step();
    EXPECT_EQ(car.EngineChannel, channel);
    c.End(car);
    EXPECT_NE(Status(channel), platform::SOUND_StatusPlaying);
  }
}

TEST_F(VehicleSounds, TheWorldGoingAwayStopsTheEngines) {
  const int channel = Drive().EngineChannel;
  ASSERT_GE(channel, 0);
  // Taken before the reset below, which ends the world object but leaves the audio system alive
  // for the check.
  audio_system &audio = *World.Headless.Audio;
  World.Headless.World.reset();
  EXPECT_NE(audio.Library()->ChannelStatus(channel), platform::SOUND_StatusPlaying);
}
