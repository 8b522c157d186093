/*
 * Checks how objects choose and play sounds, by reading back the text log of calls that the silent
 * sound library keeps. One-shot sounds are drawn with the shared random_index, while looped engine
 * sounds are chosen from the object's ID and leave that index alone. The fixture writes short WAV
 * files, loads them, names them in a type and clears the log, so that a test sees the calls it
 * caused itself. Since random_index is global, the tests that look at it either set it or remember
 * its value first.
 */
#include "world/objects/world_object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/random_table.h"
#include "engine/result.h"
#include "platform/silent_sound_library.h"
#include "platform/sound_library.h"
#include "tests/platform/sound_fixtures.h"
#include "tests/testing/temp_dir.h"
#include "tests/world/world_fixtures.h"

using namespace world_fixtures;

namespace {

// A level with two shot sounds, a footstep and two engine sounds, on the
// silent sound device; the type names all of them and an id of no sound.
struct ObjectSounds : ::testing::Test {
  // The order matters: the files must exist before LoadSamples, and the ids that Add answers are
  // needed to fill the type's list.
  ObjectSounds() {
    for (const char *name : {"shot1.wav", "shot2.wav", "step.wav", "engine1.wav", "engine2.wav"})
      EXPECT_TRUE(sound_fixtures::WriteTone(Dir.File(name), sound_fixtures::file_kind::Wav, 0.01));
    Shot1 = Sounds.Add("shot1.wav", 2);
    Shot2 = Sounds.Add("shot2.wav", 2);
    int step = Sounds.Add("step.wav", 10);
    Engine1 = Sounds.Add("engine1.wav", SOUND_CategoryEngine);
    Engine2 = Sounds.Add("engine2.wav", SOUND_CategoryEngine);
    EXPECT_EQ(Sounds.LoadSamples(), RES_Ok);
    // The step sound and the unknown id 999 stand between the two shots, so a draw has to count
    // the sounds of the category and not positions in this list.
    for (int id : {Shot1, step, 999, Shot2, Engine1, Engine2})
      Type.Sounds.PushBack(id);
    Type.TypeID = 1;
    World.SoundList = &Sounds;
    World.AudioSystem = &Audio;
    EXPECT_EQ(Object.Init(&Type, fixed(10), fixed(20), fixed(-2), &World), RES_Ok);
    Object.ID = 0x80000001;
    Silent().ClearCalls();
  }

  // The cast holds because Audio is built on the silent backend below.
  platform::silent_sound_library &Silent() {
    return *static_cast<platform::silent_sound_library *>(Audio.Library());
  }
  // The calls of the silent library that start with the word.
  std::vector<std::string> Calls(const std::string &word) {
    // The space added to the word keeps a call whose name merely begins with it from matching.
    std::vector<std::string> out;
    for (const std::string &c : Silent().Calls())
      if (c.rfind(word + " ", 0) == 0) out.push_back(c);
    return out;
  }
  int SampleOf(int id) { return Sounds.Find(id)->Sample; }
  // Builds the log line expected for a start, taking the sample from the sound's record and the
  // priority and distances from its category. Position and velocity are passed as text and must be
  // spelled as the library logs them, such as "(10,20,-2)" or "null".
  std::string Playing(int id, int loop, const char *at, const char *velocity) {
    const sound_record *r = Sounds.Find(id);
    const sound_category *c = SoundCategory(r->Category);
    char text[256];
    std::snprintf(text, sizeof text, "SamplePlay3DEx %d %d 1 1 %s %s %d 100 0 %g %g", r->Sample, loop, at,
                  velocity, c->Priority, c->MinDistance, c->MaxDistance);
    return text;
  }

  // Dir comes before Cwd, which is initialised from its path; destruction runs in reverse, so Cwd
  // goes first.
  testing_support::temp_dir Dir;
  testing_support::scoped_cwd Cwd{Dir.Path()};
  audio_system Audio{platform::CreateSoundLibrary(platform::sound_backend::Silent)};
  sound_list Sounds;
  int Shot1, Shot2, Engine1, Engine2;
  object_type Type;
  test_world World;
  world_object Object;
};

TEST_F(ObjectSounds, ASoundOfTheCategoryIsDrawnFromTheRandomTable) {
  // The draw is the whole part of r x 2: the first half of the values picks
  // the first shot sound (in the order of the type's ids).
  struct draw_case {
    int Position; // the random position before the draw
    int Sound;
  };
  // The index moves on before the table is read, hence p + 1. A table value of 100 gives 100 * 2 /
  // 256 = 0, the first shot; 128 gives 1, the second.
  std::vector<draw_case> cases;
  for (int p = 0; p < 256; p += 37)
    cases.push_back({p, random_table[(p + 1) & 255] * 2 / 256 == 0 ? Shot1 : Shot2});
  for (const draw_case &c : cases) {
    random_index = c.Position;
    Silent().ClearCalls();
    EXPECT_GT(Object.PlaySound(2), 0) << c.Position;
    EXPECT_EQ(random_index, (c.Position + 1) & 255);
    EXPECT_EQ(Calls("SamplePlay3DEx"), std::vector<std::string>{Playing(c.Sound, 0, "(10,20,-2)", "null")})
        << c.Position;
  }
  // At a point of the caller's choosing.
  Silent().ClearCalls();
  EXPECT_GT(Type.PlaySoundAt(10, World, fixed(1), fixed(2), fixed(3)), 0);
  EXPECT_EQ(Calls("SamplePlay3DEx").size(), 1u);
  EXPECT_NE(Calls("SamplePlay3DEx")[0].find("(1,2,3)"), std::string::npos);
}

TEST_F(ObjectSounds, NoSoundOfTheCategoryPlaysNothing) {
  // With nothing to choose from, no random value may be used up, not even when the world has no
  // sound list.
  int before = random_index;
  EXPECT_EQ(Object.PlaySound(3), RES_Fail);
  EXPECT_EQ(Type.PlaySoundAt(4, World, fixed(0), fixed(0), fixed(0)), RES_Fail);
  World.SoundList = nullptr;
  EXPECT_EQ(Object.PlaySound(2), RES_Fail);
  EXPECT_TRUE(Calls("SamplePlay3DEx").empty());
  EXPECT_EQ(random_index, before);
}

TEST_F(ObjectSounds, TheDrawDoesNotDependOnTheSoundDevice) {
  // Playing fails without an audio system, yet the draw is still made, so worlds with and without
  // sound keep the same random sequence.
  World.AudioSystem = nullptr;
  random_index = 10;
  EXPECT_LT(Object.PlaySound(2), 0);
  EXPECT_EQ(random_index, 11);
}

TEST_F(ObjectSounds, ALoopedEngineSoundIsKeptRunningAndMovedWithTheObject) {
  int before = random_index;
  // A channel of -1 means that no sound is running yet; the answer is passed back in on the next
  // call.
  int channel = Object.PlayLoopSound(SOUND_CategoryEngine, -1, 1.5f, 0, 0);
  ASSERT_GT(channel, 0);
  ASSERT_EQ(Calls("SamplePlay3DEx").size(), 1u);
  std::string started = Calls("SamplePlay3DEx")[0];
  EXPECT_TRUE(started == Playing(Engine1, 1, "(10,20,-2)", "(1.5,0,0)") ||
              started == Playing(Engine2, 1, "(10,20,-2)", "(1.5,0,0)"))
      << started;
  // While it plays, or is paused with the game, it only moves.
  Object.X = fixed(30);
  EXPECT_EQ(Object.PlayLoopSound(SOUND_CategoryEngine, channel, 0, 0, 0), channel);
  Silent().Pause(1);
  EXPECT_EQ(Object.PlayLoopSound(SOUND_CategoryEngine, channel, 0, 0, 0), channel);
  Silent().Pause(0);
  EXPECT_EQ(Calls("SamplePlay3DEx").size(), 1u);
  EXPECT_EQ(Calls("ChannelSet3DPosition").back(),
            "ChannelSet3DPosition " + std::to_string(channel) + " (30,20,-2)");
  // Once it has ended, the same engine sound starts anew; the category
  // given does not matter.
  Audio.StopChannel(channel);
  // Category 2 is that of the shots, yet an engine sound has to come back.
  int again = Object.PlayLoopSound(2, channel, 0, 0, 0);
  EXPECT_GT(again, channel);
  ASSERT_EQ(Calls("SamplePlay3DEx").size(), 2u);
  // "SamplePlay3DEx " is 15 characters long, so 17 reach over a one-digit sample number and the
  // space after it.
  EXPECT_EQ(Calls("SamplePlay3DEx")[1].substr(0, 17), started.substr(0, 17));
  EXPECT_EQ(random_index, before);
}

TEST_F(ObjectSounds, TheEngineSoundChosenDependsOnTheObjectAlone) {
  std::vector<int> samples;
  // Over 64 ids both engine sounds must turn up at least once; no even split is asked for.
  for (int32_t id = 1; id <= 64; ++id) {
    Object.ID = id;
    Silent().ClearCalls();
    ASSERT_GT(Object.PlayLoopSound(SOUND_CategoryEngine, -1, 0, 0, 0), 0);
    std::string call = Calls("SamplePlay3DEx").at(0);
    // The sample number starts at character 15, and stoi stops at the space behind it.
    samples.push_back(std::stoi(call.substr(15)));
  }
  EXPECT_NE(std::count(samples.begin(), samples.end(), SampleOf(Engine1)), 0);
  EXPECT_NE(std::count(samples.begin(), samples.end(), SampleOf(Engine2)), 0);
  // The same object on a fresh device answers the same channels.
  auto run = [&](audio_system &audio) {
    // A copy, so that the fixture's own world keeps its audio system.
    test_world world = World;
    world.AudioSystem = &audio;
    Sounds.LoadSamples();
    world_object o;
    o.Init(&Type, fixed(1), fixed(1), fixed(1), &world);
    o.ID = 7;
    std::vector<int> answers;
    int ch = -1;
    for (int step = 0; step < 6; ++step) {
      ch = o.PlayLoopSound(SOUND_CategoryEngine, ch, 0, 0, 0);
      answers.push_back(ch);
      // Step 0 starts the sound and steps 1 and 2 keep it; stopping it here makes step 3 start it
      // again, so the compared answers cover a restart too.
      if (step == 2) audio.StopChannel(ch);
    }
    return answers;
  };
  audio_system first(platform::CreateSoundLibrary(platform::sound_backend::Silent));
  std::vector<int> a = run(first);
  audio_system second(platform::CreateSoundLibrary(platform::sound_backend::Silent));
  EXPECT_EQ(run(second), a);
}

TEST_F(ObjectSounds, NoEngineSoundAnswersMinusOne) {
  Type.Sounds.Clear();
  Type.Sounds.PushBack(Shot1);
  // The answer is the same -1 that stands for no channel, so a caller can pass it straight back
  // in.
  EXPECT_EQ(Object.PlayLoopSound(SOUND_CategoryEngine, -1, 0, 0, 0), -1);
  EXPECT_TRUE(Calls("SamplePlay3DEx").empty());
}

} // namespace
