/*
 * Checks the silent library's two duties: keeping a text line for each call, and answering for
 * channel states as a playing library would. The fixture writes a short tone and initialises the
 * library before each test, so tests start with a loadable file and no samples or channels of
 * their own.
 */
#include "platform/silent_sound_library.h"

#include "tests/platform/sound_fixtures.h"
#include "tests/testing/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;
using sound_fixtures::file_kind;

class SilentSound : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(sound_fixtures::WriteTone(Dir.File("shot.wav"), file_kind::Wav, 0.1));
    ASSERT_EQ(Lib.Init(sound_init_params{}), SOUND_Ok);
  }
  testing_support::temp_dir Dir;
  silent_sound_library Lib;
};

TEST_F(SilentSound, RecordsEveryCallWithItsArguments) {
  // Drops whatever SetUp caused to be recorded, so the expected list can begin with the load.
  Lib.ClearCalls();
  std::string path = Dir.File("shot.wav");
  int sample = Lib.SampleLoadFile(path.c_str(), 1);
  ASSERT_GT(sample, 0);
  sound_vector pos{10, 20, 0};
  int effect = Lib.SamplePlay3DEx(sample, 1, 1, 1, &pos, nullptr, 20, 90, 0, 200, 1100);
  int music = Lib.SamplePlayEx(sample, 1, 2, 1, 100, 80, 0, 50);
  EXPECT_GT(effect, 0);
  EXPECT_GT(music, 0);
  EXPECT_NE(effect, music);
  Lib.ChannelGroupSetVolume(2, 40);
  Lib.ChannelGroupPause(1, 1);
  Lib.Pause(1);
  Lib.ChannelStop(music);
  Lib.SampleUnloadAll();
  Lib.Free();

  // The numbers rest on a fresh library: the first sample is handle 1 and the second channel
  // started is 2, hence "ChannelStop 2" for the music. Vectors are written in brackets and a null
  // pointer as "null".
  std::vector<std::string> expected = {
      "SampleLoadFile " + path + " 1",
      "SamplePlay3DEx 1 1 1 1 (10,20,0) null 20 90 0 200 1100",
      "SamplePlayEx 1 1 2 1 100 80 0 50",
      "ChannelGroupSetVolume 2 40",
      "ChannelGroupPause 1 1",
      "Pause 1",
      "ChannelStop 2",
      "SampleUnloadAll",
      "Free",
  };
  EXPECT_EQ(Lib.Calls(), expected);
}

TEST_F(SilentSound, LoopingChannelsStayBusyUntilStoppedOthersEndAtOnce) {
  std::string path = Dir.File("shot.wav");
  int sample = Lib.SampleLoadFile(path.c_str(), 1);
  // After the sample come the loop flag, the group and the start flag. The first channel neither
  // loops nor waits, so it has ended by the time it is asked about; the last one does not loop
  // either, but was never started and so reports paused.
  int once = Lib.SamplePlayEx(sample, 0, 1, 1, 10, 90, 0, 50);
  int effect = Lib.SamplePlayEx(sample, 1, 1, 1, 10, 90, 0, 50);
  int music = Lib.SamplePlayEx(sample, 1, 2, 1, 100, 90, 0, 50);
  int held = Lib.SamplePlayEx(sample, 0, 2, 0, 100, 90, 0, 50);
  EXPECT_EQ(Lib.ChannelStatus(once), SOUND_StatusEnded);
  EXPECT_EQ(Lib.ChannelStatus(effect), SOUND_StatusPlaying);
  EXPECT_EQ(Lib.ChannelStatus(held), SOUND_StatusPaused);

  Lib.ChannelGroupPause(1, 1);
  EXPECT_EQ(Lib.ChannelStatus(effect), SOUND_StatusPaused);
  EXPECT_EQ(Lib.ChannelStatus(music), SOUND_StatusPlaying);
  Lib.ChannelGroupPause(1, 0);
  EXPECT_EQ(Lib.ChannelStatus(effect), SOUND_StatusPlaying);

  // Stopping group 1 ends even a looping channel, while the music in group 2 plays on.
  Lib.ChannelGroupStop(1);
  EXPECT_EQ(Lib.ChannelStatus(effect), SOUND_StatusEnded);
  EXPECT_EQ(Lib.ChannelStatus(music), SOUND_StatusPlaying);
  EXPECT_EQ(Lib.ChannelStop(music), SOUND_Ok);
  EXPECT_EQ(Lib.ChannelStatus(music), SOUND_StatusEnded);
}

} // namespace
