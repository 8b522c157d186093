/*
 * Checks how the audio system turns requests for music and placed sounds into library calls. Most
 * tests run on the silent library, which notes each call as a line of text, and compare those
 * lines word for word or field by field. Sounds come from WAV files written on the spot and loaded
 * through a sound_list, which needs an open library first. The last test uses the loopback library
 * instead and measures the samples it mixes.
 */
#include "engine/audio/audio_system.h"

#include "engine/audio/sound_list.h"
#include "engine/config/config.h"
#include "engine/result.h"
#include "platform/openal_sound_library.h"
#include "platform/silent_sound_library.h"
#include "platform/sound_library.h"
#include "tests/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Lowest byte first, as WAV files need: 44100, or AC44 in hexadecimal, becomes 44 AC 00 00.
void Put32(std::string &s, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    s.push_back(char(v >> (8 * i)));
}

// A mono 16-bit sine tone.
std::string Tone(double seconds, int rate = 22050) {
  std::string data;
  // 0.05 s at 22050 Hz is 1102.5, cut to 1102 samples or 2204 bytes.
  int n = int(seconds * rate);
  for (int i = 0; i < n; ++i) {
    int16_t v = int16_t(12000 * std::sin(i * 2 * 3.14159265 * 440 / rate));
    data.push_back(char(v & 0xFF));
    data.push_back(char((v >> 8) & 0xFF));
  }
  std::string s = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
  // for the data header make 36.
  Put32(s, uint32_t(36 + data.size()));
  s += "WAVEfmt ";
  Put32(s, 16);
  // The length is given because the text holds zero bytes, at which a plain literal would end.
  s += std::string("\x01\x00\x01\x00", 4);
  Put32(s, uint32_t(rate));
  Put32(s, uint32_t(rate * 2));
  s += std::string("\x02\x00\x10\x00", 4);
  s += "data";
  Put32(s, uint32_t(data.size()));
  return s + data;
}

struct audio_fixture : ::testing::Test {
  testing_support::temp_dir Dir;
  testing_support::scoped_cwd Cwd{Dir.Path()};
  audio_system Audio{platform::CreateSoundLibrary(platform::sound_backend::Silent)};
  sound_list Sounds;

  platform::silent_sound_library &Silent() {
    // The cast relies on Audio having been made with the Silent backend just above.
    return *static_cast<platform::silent_sound_library *>(Audio.Library());
  }
  std::vector<std::string> CallsStartingWith(const std::string &prefix) {
    std::vector<std::string> out;
    for (auto &c : Silent().Calls())
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
  // Writes a short tone, adds it to the list and loads the list. EXPECT is used because ASSERT
  // can't stand in a function that returns a value.
  sound_record *Load(const char *name, int category) {
    testing_support::WriteFileBytes(Dir.File(name), Tone(0.05));
    int id = Sounds.Add(name, category);
    EXPECT_EQ(Sounds.LoadSamples(), RES_Ok);
    return Sounds.Find(id);
  }
};

TEST_F(audio_fixture, OpensTheLibraryWithTheRoomPreset) {
  EXPECT_EQ(platform::TheSoundLibrary(), Audio.Library());
  auto init = CallsStartingWith("Init ");
  ASSERT_EQ(init.size(), 1u);
  EXPECT_EQ(init[0].rfind("Init 0 44100 16", 0), 0u) << init[0];
  EXPECT_EQ(CallsStartingWith("ListenerEaxSetPreset"), std::vector<std::string>{"ListenerEaxSetPreset 16"});
}

TEST_F(audio_fixture, ASecondPlayMusicStopsTheFirst) {
  sound_record *music = Load("theme.wav", 15);
  int first = Audio.PlayMusic(music, 2, true);
  ASSERT_GT(first, 0);
  EXPECT_EQ(Audio.MusicChannel, first);
  // Forgets the first play, so index 0 below is the first call made by the second.
  Silent().ClearCalls();
  int second = Audio.PlayMusic(music, 2, true);
  ASSERT_GE(Silent().Calls().size(), 2u);
  EXPECT_EQ(Silent().Calls()[0], "ChannelStop " + std::to_string(first));
  // Loop, group 2, start 1, the category's priority 50, volume 100, rate 0, centre.
  EXPECT_EQ(Silent().Calls()[1], "SamplePlayEx " + std::to_string(music->Sample) + " 1 2 1 50 100 0 50");
  EXPECT_EQ(Audio.MusicChannel, second);
}

TEST_F(audio_fixture, Play3DPlacesTheSoundInWorldUnits) {
  sound_record *shot = Load("shot.wav", 1);
  Silent().ClearCalls();
  // The raw values hold 256 to a world unit: 2560 becomes 10 and 5120 becomes 20.
  int ch = Audio.Play3D(shot, fixed::FromRaw(2560), fixed::FromRaw(5120), fixed::FromRaw(0), 1, false);
  EXPECT_GT(ch, 0);
  ASSERT_EQ(Silent().Calls().size(), 1u);
  EXPECT_EQ(Silent().Calls()[0],
            "SamplePlay3DEx " + std::to_string(shot->Sample) + " 0 1 1 (10,20,0) null 10 100 0 50 600");
}

// The options menu changes the settings while the device is open: every
// play takes the volume they hold then.
TEST_F(audio_fixture, VolumesAreTheSettingsAtEachPlay) {
  config settings;
  settings.SetDefaults();
  // Holds a pointer to the settings, which are declared first and so outlive it. It also comes
  // before Load, because samples are loaded into the library that is current at that moment.
  audio_system audio(platform::CreateSoundLibrary(platform::sound_backend::Silent), 0, &settings);
  sound_record *shot = Load("shot.wav", 1);
  auto &lib = *static_cast<platform::silent_sound_library *>(audio.Library());
  // Skips as many spaces as the field number; field 0 is the call's name. The position has no
  // spaces inside, so it counts as one field and the volume of SamplePlay3DEx is field 8, against
  // 6 for SamplePlayEx.
  auto volumeOf = [&](const std::string &call, int field) {
    std::size_t at = 0;
    for (int i = 0; i < field; ++i)
      at = call.find(' ', at) + 1;
    return std::stoi(call.substr(at));
  };
  settings.SoundVolume = 40;
  settings.MusicVolume = 130; // used clamped
  lib.ClearCalls();
  audio.Play3D(shot, fixed(1), fixed(1), fixed(0), 1, false);
  audio.PlayMusic(shot, 2, false);
  ASSERT_EQ(lib.Calls().size(), 2u);
  EXPECT_EQ(volumeOf(lib.Calls()[0], 8), 40) << lib.Calls()[0];
  EXPECT_EQ(volumeOf(lib.Calls()[1], 6), 100) << lib.Calls()[1];
  settings.SoundVolume = 5;
  lib.ClearCalls();
  audio.Play3D(shot, fixed(1), fixed(1), fixed(0), 1, false);
  EXPECT_EQ(volumeOf(lib.Calls()[0], 8), 5) << lib.Calls()[0];
}

TEST_F(audio_fixture, StopChannelReportsARefusal) {
  sound_record *shot = Load("shot.wav", 0);
  int ch = Audio.Play3D(shot, fixed(1), fixed(1), fixed(0), 1, true);
  EXPECT_EQ(Audio.StopChannel(ch), RES_Ok);
  // No play returned this number, so the library refuses it and the refusal becomes RES_Fail.
  EXPECT_EQ(Audio.StopChannel(987654), RES_Fail);
}

TEST_F(audio_fixture, ARecordThatFailedToLoadIsRefusedByTheLibrary) {
  sound_record bad;
  // A negative sample is what a failed load leaves in a record.
  bad.Sample = -3;
  EXPECT_LT(Audio.PlayMusic(&bad, 2, true), 0);
  EXPECT_LT(Audio.Play3D(&bad, fixed(0), fixed(0), fixed(0), 1, false), 0);
}

TEST(AudioSystem, WithoutADeviceSoundsStillLoadAndPlay) {
  testing_support::temp_dir dir;
  testing_support::scoped_cwd cwd(dir.Path());
  testing_support::WriteFileBytes(dir.File("a.wav"), Tone(0.05));
  // The automatic choice: OpenAL when a device opens, silent otherwise.
  audio_system audio(platform::CreateSoundLibrary(platform::sound_backend::Automatic));
  sound_list sounds;
  int id = sounds.Add("a.wav", 3);
  EXPECT_EQ(sounds.LoadSamples(), RES_Ok);
  EXPECT_GE(audio.Play3D(sounds.Find(id), fixed(1), fixed(2), fixed(0), 1, false), 0);
}

TEST(AudioSystem, MusicKeepsPlayingWhileNobodyPolls) {
  testing_support::temp_dir dir;
  testing_support::scoped_cwd cwd(dir.Path());
  // Two seconds outlast the 1.5 s mixed below, so the music can't end by itself.
  testing_support::WriteFileBytes(dir.File("music.wav"), Tone(2.0));
  audio_system audio(platform::CreateSoundLibrary(platform::sound_backend::Loopback));
  auto *lib = dynamic_cast<platform::openal_sound_library *>(audio.Library());
  ASSERT_NE(lib, nullptr);
  sound_list sounds;
  int id = sounds.Add("music.wav", 15); // streamed from its file
  ASSERT_EQ(sounds.LoadSamples(), RES_Ok);
  int ch = audio.PlayMusic(sounds.Find(id), 2, false);
  ASSERT_GT(ch, 0);
  // The loop is held (a level loads): only the device mixes, 1.5 s of it.
  std::vector<int16_t> frames(2 * 4410);
  int silentBlocks = 0;
  for (int block = 0; block < 15; ++block) {
    // Blocks are mixed faster than they would be heard, so each waits for the feeder to have had
    // its turn at refilling the stream.
    lib->WaitFeederPass();
    ASSERT_TRUE(lib->Render(frames.data(), 4410));
    double sum = 0;
    for (int16_t v : frames)
      sum += double(v) * v;
    // The root mean square of a full tone of height 12000 is about 8485, so a block under 100 is a
    // gap in the music.
    if (std::sqrt(sum / frames.size()) < 100) ++silentBlocks;
  }
  EXPECT_EQ(silentBlocks, 0);
  EXPECT_EQ(lib->ChannelStatus(ch), platform::SOUND_StatusPlaying);
}

} // namespace
