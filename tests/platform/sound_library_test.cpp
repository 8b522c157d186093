// What every backend of the sound library answers alike: loading checks the
// file, bad handles and calls before Init fail, and the automatic choice
// falls back to silence without a device.
#include "platform/platform_log.h"
#include "platform/silent_sound_library.h"
#include "platform/sound_library.h"

#include "tests/platform/sound_fixtures.h"
#include "tests/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace platform;
using sound_fixtures::file_kind;

// The log sink is a plain function without a context argument, so its lines are gathered here. The
// loading test clears them before each load, which ties the count to that one file.
std::vector<std::string> LoggedLines;
void KeepLine(int, const char *text) {
  LoggedLines.emplace_back(text);
}

// Runs each test once per backend. SetUp only creates the library; the tests call Init themselves,
// since one of them checks the calls made before it. Lib is declared after Dir and so is destroyed
// first, before the folder whose files it may be streaming.
class EveryBackend : public ::testing::TestWithParam<sound_backend> {
protected:
  void SetUp() override { Lib = CreateSoundLibrary(GetParam()); }
  testing_support::temp_dir Dir;
  std::unique_ptr<sound_library> Lib;
};

INSTANTIATE_TEST_SUITE_P(Backends, EveryBackend,
                         ::testing::Values(sound_backend::Silent, sound_backend::Loopback),
                         [](const auto &info) {
                           // Everything but Silent is named "Loopback". A backend added to the
                           // list needs a name of its own here, because test names within a suite
                           // must be unique.
                           return info.param == sound_backend::Silent ? "Silent" : "Loopback";
                         });

TEST_P(EveryBackend, EveryCallFailsBeforeInitAndAfterFree) {
  ASSERT_TRUE(sound_fixtures::WriteTone(Dir.File("a.wav"), file_kind::Wav, 0.1));
  sound_vector pos;
  // Run before Init and again after Free. The file exists and is loaded successfully in between,
  // so the failures come from the library's state and not from the file.
  auto failsAll = [&] {
    EXPECT_LT(Lib->SampleLoadFile(Dir.File("a.wav").c_str(), 1), 0);
    EXPECT_LT(Lib->SamplePlayEx(1, 0, 1, 1, 10, 100, 0, 50), 0);
    EXPECT_LT(Lib->SamplePlay3DEx(1, 0, 1, 1, &pos, nullptr, 10, 100, 0, 10, 100), 0);
    EXPECT_LT(Lib->Pause(1), 0);
    EXPECT_LT(Lib->ChannelStop(1), 0);
    EXPECT_LT(Lib->ChannelGroupSetVolume(1, 50), 0);
    EXPECT_LT(Lib->ListenerSetPosition(&pos), 0);
  };
  failsAll();
  ASSERT_EQ(Lib->Init(sound_init_params{}), SOUND_Ok);
  EXPECT_GT(Lib->SampleLoadFile(Dir.File("a.wav").c_str(), 1), 0);
  Lib->Free();
  failsAll();
}

// Files as they come from a game's data: every one either loads or is
// refused with a negative handle, in memory and streamed alike.
TEST_P(EveryBackend, LoadingChecksTheFile) {
  ASSERT_TRUE(sound_fixtures::WriteTone(Dir.File("mono.wav"), file_kind::Wav, 0.2));
  ASSERT_TRUE(sound_fixtures::WriteTone(Dir.File("stereo.ogg"), file_kind::Ogg, 0.2, 2));
  ASSERT_TRUE(sound_fixtures::WriteTone(Dir.File("empty.wav"), file_kind::Wav, 0.0));
  std::string wav = testing_support::ReadFileBytes(Dir.File("mono.wav"));
  ASSERT_GT(wav.size(), 1000u);
  // 600 bytes keep the header and part of the samples, which is still playable; 30 bytes end
  // inside the header, which is not.
  testing_support::WriteFileBytes(Dir.File("cut.wav"), wav.substr(0, 600));
  testing_support::WriteFileBytes(Dir.File("header.wav"), wav.substr(0, 30));
  testing_support::WriteFileBytes(Dir.File("noise.ogg"), std::string(4000, '\x5a'));
  testing_support::WriteFileBytes(Dir.File("zero.wav"), "");
  // A data chunk that claims far more bytes than the file holds.
  std::string liar = wav;
  // Bytes 40 to 43 hold the data size, lowest byte first, in a plain 44-byte WAV header. They
  // become 0x7FFFFFFF, about 2 GB, so a loader that trusted the field would ask for far too much
  // memory or read past the end.
  liar[40] = liar[41] = liar[42] = '\xff';
  liar[43] = '\x7f';
  testing_support::WriteFileBytes(Dir.File("liar.wav"), liar);

  // empty.wav has a proper header and no frames, so it loads; zero.wav has no bytes at all and is
  // refused.
  struct file_case {
    const char *Name;
    bool Loads;
  } cases[] = {
      {"mono.wav", true},   {"stereo.ogg", true}, {"empty.wav", true},
      {"cut.wav", true},    {"liar.wav", true},   {"header.wav", false},
      {"noise.ogg", false}, {"zero.wav", false},  {"missing.wav", false},
  };
  ASSERT_EQ(Lib->Init(sound_init_params{}), SOUND_Ok);
  SetLogSink(KeepLine);
  for (const auto &c : cases) {
    for (int memory : {1, 0}) {
      SCOPED_TRACE(std::string(c.Name) + (memory ? " in memory" : " streamed"));
      LoggedLines.clear();
      int sample = Lib->SampleLoadFile(Dir.File(c.Name).c_str(), memory);
      if (!c.Loads) {
        EXPECT_LT(sample, 0);
        // The refusal is logged with the file's name.
        ASSERT_EQ(LoggedLines.size(), 1u);
        EXPECT_NE(LoggedLines[0].find(c.Name), std::string::npos) << LoggedLines[0];
        continue;
      }
      ASSERT_GT(sample, 0);
      // Every file that loads must also give a channel, even one without frames.
      int channel = Lib->SamplePlayEx(sample, 0, 1, 1, 10, 100, 0, 50);
      EXPECT_GT(channel, 0);
      Lib->ChannelStop(channel);
    }
  }
  // The sink outlives this test, so KeepLine is taken out again before other tests log.
  SetLogSink(nullptr);
  EXPECT_LT(Lib->SampleLoadFile(nullptr, 1), 0);
}

TEST_P(EveryBackend, LoadsFilesNamedTheWindowsWay) {
  std::filesystem::create_directories(Dir.File("Data/Music"));
  ASSERT_TRUE(sound_fixtures::WriteTone(Dir.File("Data/Music/Track1.OGG"), file_kind::Ogg, 0.2));
  testing_support::scoped_cwd cwd(Dir.Path());
  ASSERT_EQ(Lib->Init(sound_init_params{}), SOUND_Ok);
  for (int memory : {1, 0}) {
    // The relative name differs from the file in case and separators, so both loading paths have
    // to resolve it against the current directory set above.
    int sample = Lib->SampleLoadFile("data\\music\\track1.ogg", memory);
    ASSERT_GT(sample, 0) << (memory ? "in memory" : "streamed");
    EXPECT_GT(Lib->SamplePlayEx(sample, 1, 2, 1, 100, 90, 0, 50), 0);
  }
}

TEST_P(EveryBackend, BadHandlesAndArgumentsFail) {
  ASSERT_EQ(Lib->Init(sound_init_params{}), SOUND_Ok);
  ASSERT_TRUE(sound_fixtures::WriteTone(Dir.File("a.wav"), file_kind::Wav, 0.1));
  int sample = Lib->SampleLoadFile(Dir.File("a.wav").c_str(), 1);
  ASSERT_GT(sample, 0);
  sound_vector pos;
  // Only one sample is loaded, so the next number is a handle that was never given out.
  EXPECT_LT(Lib->SamplePlayEx(sample + 1, 0, 1, 1, 10, 100, 0, 50), 0);
  EXPECT_LT(Lib->SamplePlayEx(-1, 0, 1, 1, 10, 100, 0, 50), 0);
  // The missing position is what gets refused; the second pointer may be null.
  EXPECT_LT(Lib->SamplePlay3DEx(sample, 0, 1, 1, nullptr, nullptr, 10, 100, 0, 10, 100), 0);
  EXPECT_LT(Lib->ChannelStop(0), 0);
  EXPECT_LT(Lib->ChannelStop(12345), 0);
  // Unlike the other channel calls, the status of an unknown channel is no error: it reads as
  // ended, so a caller can ask about a channel that is long gone.
  EXPECT_EQ(Lib->ChannelStatus(12345), SOUND_StatusEnded);
  EXPECT_LT(Lib->ChannelSet3DPosition(12345, &pos), 0);
  // Presets run from 0 to SOUND_RoomPresets - 1, so both neighbours of the range fail.
  EXPECT_LT(Lib->ListenerEaxSetPreset(-1), 0);
  EXPECT_LT(Lib->ListenerEaxSetPreset(SOUND_RoomPresets), 0);
  EXPECT_EQ(Lib->ListenerEaxSetPreset(16), SOUND_Ok);

  // After SampleUnloadAll the old handle no longer plays.
  EXPECT_EQ(Lib->SampleUnloadAll(), SOUND_Ok);
  EXPECT_LT(Lib->SamplePlayEx(sample, 0, 1, 1, 10, 100, 0, 50), 0);
}

// One sample goes with its channels; the others stay.
TEST_P(EveryBackend, UnloadingASampleEndsItsChannelsOnly) {
  ASSERT_EQ(Lib->Init(sound_init_params{}), SOUND_Ok);
  ASSERT_TRUE(sound_fixtures::WriteTone(Dir.File("a.wav"), file_kind::Wav, 0.1));
  ASSERT_TRUE(sound_fixtures::WriteTone(Dir.File("b.ogg"), file_kind::Ogg, 0.1));
  // One sample is held in memory and the other streamed, so unloading is checked for both kinds.
  const int a = Lib->SampleLoadFile(Dir.File("a.wav").c_str(), 1);
  const int b = Lib->SampleLoadFile(Dir.File("b.ogg").c_str(), 0);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  // Both channels loop, so neither can end by itself before the unload is checked.
  const int playsA = Lib->SamplePlayEx(a, 1, 1, 1, 10, 100, 0, 50);
  const int playsB = Lib->SamplePlayEx(b, 1, 2, 1, 10, 100, 0, 50);
  ASSERT_GT(playsA, 0);
  ASSERT_GT(playsB, 0);
  EXPECT_EQ(Lib->SampleUnload(a), SOUND_Ok);
  EXPECT_EQ(Lib->ChannelStatus(playsA), SOUND_StatusEnded);
  EXPECT_EQ(Lib->ChannelStatus(playsB), SOUND_StatusPlaying);
  EXPECT_LT(Lib->SamplePlayEx(a, 0, 1, 1, 10, 100, 0, 50), 0);
  EXPECT_GT(Lib->SamplePlayEx(b, 0, 1, 1, 10, 100, 0, 50), 0);
  // A handle is good for one unload: the second try and the handle 0 both give the handle error.
  EXPECT_EQ(Lib->SampleUnload(a), SOUND_ErrHandle);
  EXPECT_EQ(Lib->SampleUnload(0), SOUND_ErrHandle);
  EXPECT_EQ(Lib->SampleUnload(b), SOUND_Ok);
  Lib->Free();
  // Handle b is stale by now as well, yet the answer is SOUND_ErrNotInit: the state is checked
  // before the handle.
  EXPECT_EQ(Lib->SampleUnload(b), SOUND_ErrNotInit);
}

TEST(SoundLibraryChoice, AutomaticFallsBackToSilentWithoutADevice) {
  // A device name that does not exist makes opening fail even on a machine with working sound.
  auto lib = CreateSoundLibrary(sound_backend::Automatic, "no such audio device");
  ASSERT_EQ(lib->Init(sound_init_params{}), SOUND_Ok);
  EXPECT_STREQ(lib->BackendName(), "silent");

  testing_support::temp_dir dir;
  ASSERT_TRUE(sound_fixtures::WriteTone(dir.File("a.ogg"), file_kind::Ogg, 0.1));
  int sample = lib->SampleLoadFile(dir.File("a.ogg").c_str(), 0);
  ASSERT_GT(sample, 0);
  int music = lib->SamplePlayEx(sample, 1, 2, 1, 100, 90, 0, 50);
  EXPECT_GT(music, 0);
  // The fallback is a full library, not a stub: the looping music counts as playing, and a missing
  // file is still refused.
  EXPECT_EQ(lib->ChannelStatus(music), SOUND_StatusPlaying);
  EXPECT_LT(lib->SampleLoadFile(dir.File("missing.ogg").c_str(), 1), 0);
}

TEST(SoundLibraryChoice, OpenALAloneFailsWithoutADevice) {
  auto lib = CreateSoundLibrary(sound_backend::OpenAL, "no such audio device");
  // A backend asked for by name is not replaced by silence; Init reports the device error and
  // later loads fail.
  EXPECT_EQ(lib->Init(sound_init_params{}), SOUND_ErrDevice);
  EXPECT_LT(lib->SampleLoadFile("anything.wav", 1), 0);
}

} // namespace
