// The OpenAL backend on a loopback device: the tests render exactly the
// frames they look at, so what is heard is measured, not guessed.
#include "platform/openal_sound_library.h"

#include "tests/platform/sound_fixtures.h"
#include "tests/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace platform;
using sound_fixtures::file_kind;
using sound_fixtures::Rms;

constexpr int MIX_Rate = 44100;
// Frames rendered after a change before measuring: the mixer fades gain
// changes in over a short while.
constexpr int MIX_Settle = 2048;
// The mixer dithers its 16-bit output: silence measures a little above 0.
constexpr double MIX_Quiet = 4.0;

class LoopbackSound : public ::testing::Test {
protected:
  void Open(int channels = 32, int bufferMs = 200) {
    sound_init_params params;
    params.Channels = channels;
    params.BufferSize = bufferMs;
    ASSERT_EQ(Lib.Init(params), SOUND_Ok);
  }
  void SetUp() override { Open(); }

  int Load(const char *name, file_kind kind, double seconds, int memory = 1, int channels = 1,
           double hz = 440.0) {
    std::string path = Dir.File(name);
    EXPECT_TRUE(sound_fixtures::WriteTone(path, kind, seconds, channels, MIX_Rate, hz));
    int sample = Lib.SampleLoadFile(path.c_str(), memory);
    EXPECT_GT(sample, 0);
    return sample;
  }

  std::vector<int16_t> Render(int frames) {
    std::vector<int16_t> out(size_t(frames) * 2);
    EXPECT_TRUE(Lib.Render(out.data(), frames));
    return out;
  }
  // Loudness of the next window, after letting the last change settle.
  double Loudness(int frames = 8192) { return Rms(Render(MIX_Settle + frames), 2, MIX_Settle); }

  testing_support::temp_dir Dir;
  openal_sound_library Lib{openal_sound_library::device_kind::Loopback};
};

TEST_F(LoopbackSound, PlaysAtOnceAndIsSilentWithoutChannels) {
  int tone = Load("tone.wav", file_kind::Wav, 0.5);
  EXPECT_LT(Loudness(), MIX_Quiet);
  int channel = Lib.SamplePlayEx(tone, 1, 1, 1, 10, 100, 0, 50);
  ASSERT_GT(channel, 0);
  EXPECT_GT(Rms(Render(4096)), 1000.0);
  EXPECT_EQ(Lib.ChannelStatus(channel), SOUND_StatusPlaying);
}

TEST_F(LoopbackSound, GroupVolumeScalesPlayingAndLaterChannelsOfThatGroupOnly) {
  int tone = Load("tone.wav", file_kind::Wav, 0.5);
  int effect = Lib.SamplePlayEx(tone, 1, 1, 1, 10, 100, 0, 50);
  double full = Loudness();
  ASSERT_GT(full, 1000.0);

  ASSERT_EQ(Lib.ChannelGroupSetVolume(1, 50), SOUND_Ok);
  EXPECT_NEAR(Loudness() / full, 0.5, 0.02);

  // A later channel of the group plays at the group volume too.
  Lib.ChannelStop(effect);
  Lib.SamplePlayEx(tone, 1, 1, 1, 10, 100, 0, 50);
  EXPECT_NEAR(Loudness() / full, 0.5, 0.02);
  Lib.ChannelGroupStop(1);

  // The music group keeps its own volume; a channel volume multiplies in.
  Lib.SamplePlayEx(tone, 1, 2, 1, 100, 100, 0, 50);
  EXPECT_NEAR(Loudness() / full, 1.0, 0.02);
  Lib.ChannelGroupStop(2);
  Lib.SamplePlayEx(tone, 1, 2, 1, 100, 40, 0, 50);
  Lib.ChannelGroupSetVolume(2, 50);
  EXPECT_NEAR(Loudness() / full, 0.2, 0.02);
  Lib.ChannelGroupSetVolume(2, 0);
  EXPECT_LT(Loudness(), MIX_Quiet);
}

TEST_F(LoopbackSound, PauseAndResumeAllOrOneGroup) {
  // Two pitches, so that the loudness of both does not hang on their phases.
  int tone = Load("tone.wav", file_kind::Wav, 0.5);
  int other = Load("other.wav", file_kind::Wav, 0.5, 1, 1, 660.0);
  int effect = Lib.SamplePlayEx(tone, 1, 1, 1, 10, 100, 0, 50);
  int music = Lib.SamplePlayEx(other, 1, 2, 1, 100, 100, 0, 50);
  double both = Loudness();
  ASSERT_GT(both, 1000.0);

  ASSERT_EQ(Lib.Pause(1), SOUND_Ok);
  EXPECT_LT(Loudness(), MIX_Quiet);
  EXPECT_EQ(Lib.ChannelStatus(effect), SOUND_StatusPaused);
  EXPECT_EQ(Lib.ChannelStatus(music), SOUND_StatusPaused);
  ASSERT_EQ(Lib.Pause(0), SOUND_Ok);
  EXPECT_NEAR(Loudness() / both, 1.0, 0.05);
  EXPECT_EQ(Lib.ChannelStatus(effect), SOUND_StatusPlaying);

  // The game's pause holds the effects; the music plays on.
  ASSERT_EQ(Lib.ChannelGroupPause(1, 1), SOUND_Ok);
  EXPECT_EQ(Lib.ChannelStatus(effect), SOUND_StatusPaused);
  EXPECT_EQ(Lib.ChannelStatus(music), SOUND_StatusPlaying);
  double musicOnly = Loudness();
  EXPECT_GT(musicOnly, 1000.0);
  EXPECT_LT(musicOnly, both * 0.9);

  // Leaving and re-entering the window meanwhile keeps the effects held.
  Lib.Pause(1);
  Lib.Pause(0);
  EXPECT_EQ(Lib.ChannelStatus(effect), SOUND_StatusPaused);
  EXPECT_NEAR(Loudness() / musicOnly, 1.0, 0.05);

  ASSERT_EQ(Lib.ChannelGroupPause(1, 0), SOUND_Ok);
  EXPECT_EQ(Lib.ChannelStatus(effect), SOUND_StatusPlaying);
  EXPECT_NEAR(Loudness() / both, 1.0, 0.05);
}

TEST_F(LoopbackSound, StopEndsAChannelOrAGroup) {
  int tone = Load("tone.wav", file_kind::Wav, 0.5);
  int a = Lib.SamplePlayEx(tone, 1, 1, 1, 10, 100, 0, 50);
  int b = Lib.SamplePlayEx(tone, 1, 1, 1, 10, 100, 0, 50);
  int music = Lib.SamplePlayEx(tone, 1, 2, 1, 100, 100, 0, 50);
  ASSERT_EQ(Lib.ChannelStop(a), SOUND_Ok);
  EXPECT_EQ(Lib.ChannelStatus(a), SOUND_StatusEnded);
  EXPECT_EQ(Lib.ChannelStop(a), SOUND_Ok) << "stopping an ended channel is no failure";

  ASSERT_EQ(Lib.ChannelGroupStop(1), SOUND_Ok);
  EXPECT_EQ(Lib.ChannelStatus(b), SOUND_StatusEnded);
  EXPECT_EQ(Lib.ChannelStatus(music), SOUND_StatusPlaying);
  EXPECT_GT(Loudness(), 1000.0);
  Lib.ChannelStop(music);
  EXPECT_LT(Loudness(), MIX_Quiet);
}

TEST_F(LoopbackSound, StatusEndsWhenTheSoundHasPlayed) {
  int shortTone = Load("short.wav", file_kind::Wav, 0.1);
  int once = Lib.SamplePlayEx(shortTone, 0, 1, 1, 10, 100, 0, 50);
  int looped = Lib.SamplePlayEx(shortTone, 1, 1, 1, 10, 100, 0, 50);
  int held = Lib.SamplePlayEx(shortTone, 0, 1, 0, 10, 100, 0, 50);
  Render(MIX_Rate / 20);
  EXPECT_EQ(Lib.ChannelStatus(once), SOUND_StatusPlaying);
  Render(MIX_Rate / 5);
  EXPECT_EQ(Lib.ChannelStatus(once), SOUND_StatusEnded);
  EXPECT_EQ(Lib.ChannelStatus(looped), SOUND_StatusPlaying);
  EXPECT_EQ(Lib.ChannelStatus(held), SOUND_StatusPaused);
}

TEST_F(LoopbackSound, LoudnessFallsWithDistanceBetweenMinimumAndMaximum) {
  int tone = Load("tone.wav", file_kind::Wav, 0.5);
  // Stereo samples are placed in space through their mono copy.
  int stereo = Load("tone2.ogg", file_kind::Ogg, 0.5, 1, 2);
  for (int sample : {tone, stereo}) {
    SCOPED_TRACE(sample == tone ? "mono" : "stereo");
    sound_vector listener{100, 100, 0};
    Lib.ListenerSetPosition(&listener);
    // Straight north of the listener, so only the distance changes.
    sound_vector at{100, 95, 0};
    int channel = Lib.SamplePlay3DEx(sample, 1, 1, 1, &at, nullptr, 10, 100, 0, 10.0f, 100.0f);
    ASSERT_GT(channel, 0);
    double nearest = Loudness();
    ASSERT_GT(nearest, 500.0);
    struct distance_case {
      float Distance;
      double Gain; // inverse distance, clamped to the range
    } cases[] = {{10, 1.0}, {20, 0.5}, {40, 0.25}, {100, 0.1}, {400, 0.1}};
    for (const auto &c : cases) {
      SCOPED_TRACE(c.Distance);
      sound_vector pos{100, 100 - c.Distance, 0};
      ASSERT_EQ(Lib.ChannelSet3DPosition(channel, &pos), SOUND_Ok);
      EXPECT_NEAR(Loudness() / nearest, c.Gain, 0.03 * c.Gain + 0.005);
    }
    // The listener moving away counts as well.
    sound_vector back{100, 95, 0};
    Lib.ChannelSet3DPosition(channel, &back);
    sound_vector away{100, 115, 0};
    Lib.ListenerSetPosition(&away);
    EXPECT_NEAR(Loudness() / nearest, 0.5, 0.02);
    Lib.ChannelStop(channel);
  }
}

TEST_F(LoopbackSound, AFullMixerDropsTheLowestPriorityOldestFirst) {
  Lib.Free();
  Open(2);
  int tone = Load("tone.wav", file_kind::Wav, 0.5);
  int low = Lib.SamplePlayEx(tone, 1, 1, 1, 10, 100, 0, 50);
  int high = Lib.SamplePlayEx(tone, 1, 1, 1, 20, 100, 0, 50);
  int middle = Lib.SamplePlayEx(tone, 1, 1, 1, 15, 100, 0, 50);
  ASSERT_GT(middle, 0);
  EXPECT_EQ(Lib.ChannelStatus(low), SOUND_StatusEnded);
  EXPECT_EQ(Lib.ChannelStatus(high), SOUND_StatusPlaying);

  EXPECT_EQ(Lib.SamplePlayEx(tone, 1, 1, 1, 5, 100, 0, 50), SOUND_ErrNoChannel);
  EXPECT_EQ(Lib.ChannelStatus(middle), SOUND_StatusPlaying);

  int equal = Lib.SamplePlayEx(tone, 1, 1, 1, 15, 100, 0, 50);
  ASSERT_GT(equal, 0);
  EXPECT_EQ(Lib.ChannelStatus(middle), SOUND_StatusEnded);
  EXPECT_EQ(Lib.ChannelStatus(high), SOUND_StatusPlaying);

  // A channel that has ended frees its place for anyone.
  Lib.ChannelStop(high);
  EXPECT_GT(Lib.SamplePlayEx(tone, 0, 1, 1, 0, 100, 0, 50), 0);
  EXPECT_EQ(Lib.ChannelStatus(equal), SOUND_StatusPlaying);
}

// Streams are fed by the library's own thread: here nobody calls the
// library while the sound plays, only the mixer renders, in pieces smaller
// than what is queued, and the feeder is given time between the pieces.
TEST_F(LoopbackSound, StreamsKeepPlayingWhileNobodyPolls) {
  Lib.Free();
  Open(32, 50); // 50 ms buffers: a 1.5 s file needs many refills
  int music = Load("music.ogg", file_kind::Ogg, 1.5, 0, 2);
  int once = Lib.SamplePlayEx(music, 0, 2, 1, 100, 100, 0, 50);
  ASSERT_GT(once, 0);
  const int piece = MIX_Rate / 50; // 20 ms
  int silentPieces = 0;
  for (int i = 0; i < 70; ++i) { // 1.4 s
    if (Rms(Render(piece)) < 500.0) ++silentPieces;
    Lib.WaitFeederPass();
  }
  EXPECT_EQ(silentPieces, 0);
  EXPECT_EQ(Lib.ChannelStatus(once), SOUND_StatusPlaying);
  for (int i = 0; i < 15; ++i) { // past the end
    Render(piece);
    Lib.WaitFeederPass();
  }
  EXPECT_EQ(Lib.ChannelStatus(once), SOUND_StatusEnded);
  EXPECT_LT(Loudness(), MIX_Quiet);

  // A looping stream starts over at the end of the file.
  int looped = Lib.SamplePlayEx(music, 1, 2, 1, 100, 100, 0, 50);
  for (int i = 0; i < 100; ++i) { // 2 s
    if (Rms(Render(piece)) < 500.0) ++silentPieces;
    Lib.WaitFeederPass();
  }
  EXPECT_EQ(silentPieces, 0);
  EXPECT_EQ(Lib.ChannelStatus(looped), SOUND_StatusPlaying);
}

TEST_F(LoopbackSound, APausedStreamWaitsAndResumes) {
  Lib.Free();
  Open(32, 50);
  int music = Load("music.ogg", file_kind::Ogg, 1.0, 0);
  int channel = Lib.SamplePlayEx(music, 0, 2, 1, 100, 100, 0, 50);
  const int piece = MIX_Rate / 50;
  for (int i = 0; i < 10; ++i) {
    Render(piece);
    Lib.WaitFeederPass();
  }
  Lib.Pause(1);
  Render(MIX_Settle);
  for (int i = 0; i < 60; ++i) { // longer than the rest of the file
    ASSERT_LT(Rms(Render(piece)), MIX_Quiet);
    Lib.WaitFeederPass();
  }
  EXPECT_EQ(Lib.ChannelStatus(channel), SOUND_StatusPaused);
  Lib.Pause(0);
  int loudPieces = 0;
  for (int i = 0; i < 60; ++i) {
    if (Rms(Render(piece)) > 500.0) ++loudPieces;
    Lib.WaitFeederPass();
  }
  // About 0.8 s of the file were left.
  EXPECT_GE(loudPieces, 38);
  EXPECT_LE(loudPieces, 42);
  EXPECT_EQ(Lib.ChannelStatus(channel), SOUND_StatusEnded);
}

} // namespace

namespace {

// The room preset: a 3-D sound rings on after it has ended, a sound
// without position stays dry.
TEST_F(LoopbackSound, TheRoomPresetAddsReverbToThreeDSoundsOnly) {
  int click = Load("click.wav", file_kind::Wav, 0.05);
  sound_vector at{0, -5, 0};
  auto tailAfter = [&](bool threeD) {
    int channel = threeD ? Lib.SamplePlay3DEx(click, 0, 1, 1, &at, nullptr, 10, 100, 0, 10, 100)
                         : Lib.SamplePlayEx(click, 0, 1, 1, 10, 100, 0, 50);
    EXPECT_GT(channel, 0);
    Render(MIX_Rate / 10); // the click and a little more
    double tail = Rms(Render(MIX_Rate / 10));
    return tail;
  };
  EXPECT_LT(tailAfter(true), MIX_Quiet);
  EXPECT_LT(Lib.ListenerEaxSetPreset(SOUND_RoomPresets), 0);
  ASSERT_EQ(Lib.ListenerEaxSetPreset(7), SOUND_Ok); // concert hall
  EXPECT_LT(tailAfter(false), MIX_Quiet);
  EXPECT_GT(tailAfter(true), 20.0);
}

} // namespace
