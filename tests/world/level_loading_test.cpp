#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/files/archive_registry.h"
#include "engine/files/file_stream.h"
#include "engine/little_endian.h"
#include "engine/random_table.h"
#include "engine/result.h"
#include "engine/script/script_interpreter.h"
#include "graphics/load_progress.h"
#include "platform/silent_sound_library.h"
#include "tests/engine/log/log_capture.h"
#include "tests/platform/sound_fixtures.h"
#include "tests/testing/temp_dir.h"
#include "tests/world/units/still_control.h"
#include "tests/world/world_support.h"
#include "tools/level_builder/headless_world.h"
#include "tools/level_builder/level_builder.h"
#include "world/types/ground_type.h"
#include "world/units/unit_object.h"

using namespace world_testing;
using testing_support::temp_dir;

namespace {

constexpr int32_t LEVEL_Size = 512;

// A small level: ground tiles with frames, four active objects, a scenery
// type no object uses (its frames load all the same), two sounds, two
// hostile sides, two texts and a script. The files go into Dir.
struct LevelLoading : ::testing::Test {
  LevelLoading() : Built("marsh", LEVEL_Size, LEVEL_Size) {
    Built.AddGround(1, "turf", 0, 2);
    Built.CoverWithGround(1);
    Built.AddType(KIND_Object, 2, "post", uint32_t(TF_Active) | WithSubclass(CLASS_Obstacle, 1), 16, 16, 130,
                  3, 6, 10);
    for (int i = 0; i < 4; ++i)
      Built.AddObject(2, -200 + 100 * i, 40, 0, i % 2 + 1);
    Built.AddType(KIND_Object, 3, "flag", CLASS_Indicator, 8, 8, 8, 2);
    for (const char *sound : {"wind.wav", "step.wav"}) {
      EXPECT_TRUE(sound_fixtures::WriteTone(Dir.File(sound), sound_fixtures::file_kind::Wav, 0.01));
      Built.AddSound(sound, 10);
    }
    Built.AddSide(1);
    Built.AddSide(2);
    Built.SetRelation(1, 2, -1);
    Built.SetRelation(2, 1, -1);
    Built.AddText(u"Marsh");
    Built.AddText(u"Post");
    Built.SetScript("function LevelLoaded() return 7 end");
    EXPECT_EQ(Built.Write(Dir.Path(), "marsh.lvl"), RES_Ok);
  }

  // Nothing of the load is left outside the world.
  void ExpectNothingRegistered(headless_world &h) {
    EXPECT_EQ(ArchiveReferences("marsh.arh"), 0);
    EXPECT_EQ(h.Script->Current, nullptr);
    for (const sound_record &r : h.World->Types.LevelSounds.Records)
      EXPECT_EQ(r.Sample, 0) << r.Name;
    for (int sample = 1; sample < 8; ++sample)
      EXPECT_EQ(h.Audio->Library()->SamplePlayEx(sample, 0, 1, 1, 0, 100, 0, 50), platform::SOUND_ErrHandle);
    EXPECT_TRUE(CheckWorld(*h.World));
  }

  temp_dir Dir;
  level_builder Built;
};

TEST_F(LevelLoading, ABuiltLevelLoadsWhole) {
  headless_world h(0, LEVEL_Size, LEVEL_Size);
  ASSERT_EQ(h.Load(Dir.Path(), "marsh.lvl"), RES_Ok);
  world &w = *h.World;
  EXPECT_STREQ(w.LevelFile, "marsh.lvl");
  EXPECT_STREQ(w.BaseName, "marsh");
  EXPECT_EQ(w.Bounds.x0, fixed(-LEVEL_Size / 2));
  ASSERT_EQ(w.Texts.Count(), 2u);
  EXPECT_EQ(std::u16string(w.Texts.Get(1)), u"Post");
  EXPECT_EQ(w.Types.TypeList.Size(), 3u);
  EXPECT_NE(dynamic_cast<ground_type *>(w.Types.GetType(1)), nullptr);
  EXPECT_TRUE(w.Sides.IsHostile(1, 2));
  // Every object is back in its own slot and filed in the grid.
  EXPECT_TRUE(CheckWorld(w));
  box3d all = w.Bounds;
  object_array<world_object> found;
  w.Grid.Query(all, found, 0, 0);
  EXPECT_EQ(found.Size(), static_cast<size_t>((LEVEL_Size / 32) * (LEVEL_Size / 32) + 4));
  for (size_t i = 0; i < 4; ++i) {
    ASSERT_NE(w.Objects.ActiveSlot(i), nullptr);
    EXPECT_EQ(w.Objects.ActiveSlot(i)->ID, Built.World().Objects.ActiveSlot(i)->ID);
    EXPECT_EQ(w.Objects.ActiveSlot(i)->Side, static_cast<int32_t>(i % 2 + 1));
  }
  // The frames from the archive, also those of a type no object uses.
  for (int32_t id : {1, 2, 3}) {
    object_type *type = w.Types.GetType(id);
    object_type *made = Built.World().Types.GetType(id);
    ASSERT_EQ(type->GraphicsLoaded, 1) << id;
    ASSERT_EQ(type->Frames.Count(), made->Frames.Count());
    for (size_t f = 0; f < type->Frames.Count(); ++f)
      EXPECT_EQ(
          std::memcmp(type->Frames[f].Data.get(), made->Frames[f].Data.get(), made->Frames[f].RawSize()), 0);
  }
  // Heights and costs as the builder worked them out.
  EXPECT_EQ(w.Heights.At(3, 18), 2);
  for (int y = 0; y < w.PathFinder->Height; ++y)
    for (int x = 0; x < w.PathFinder->Width; ++x)
      ASSERT_EQ(w.PathFinder->GetCell(x, y)->Cost, Built.World().PathFinder->GetCell(x, y)->Cost);
  EXPECT_EQ(w.PathFinder->GetCell(3, 18)->Cost, 10000);
  EXPECT_EQ(w.PathFinder->GetCell(0, 0)->Cost, 0);
  // The samples on the silent device, the script in its thread.
  for (const sound_record &r : w.Types.LevelSounds.Records)
    EXPECT_GT(r.Sample, 0) << r.Name;
  EXPECT_NE(h.Script->Current, nullptr);
  EXPECT_EQ(h.Script->CallFunction("LevelLoaded", 0, 0, 0, 0), 7);
  EXPECT_EQ(ArchiveReferences("marsh.arh"), 0);
}

// A unit's carried items get their frames with the unit, also when no
// object of their type lies on the map; an item of a type the level does
// not hold is passed over.
TEST_F(LevelLoading, TheFramesOfTheItemsUnitsCarry) {
  level_builder built(std::make_unique<still_control_maker>(), "kit", LEVEL_Size, LEVEL_Size);
  built.AddType(KIND_Unit, 1, "soldier", uint32_t(TF_Active) | CLASS_Infantry, 16, 16, 40, 2);
  built.AddType(KIND_Object, 2, "medkit", CLASS_Weapon, 8, 8, 8, 3);
  built.AddType(KIND_Object, 3, "spare", CLASS_Weapon, 8, 8, 8, 1);
  auto *unit = dynamic_cast<unit_object *>(built.AddObject(1, 0, 0, 0, 1));
  ASSERT_NE(unit, nullptr);
  unit->Items.Clear();
  unit->Items.PushBack({2, {}});
  unit->Items.PushBack({99, {}});
  ASSERT_EQ(built.Write(Dir.Path(), "kit.lvl"), RES_Ok);
  headless_world h(std::make_unique<still_control_maker>(), 0, LEVEL_Size, LEVEL_Size);
  ASSERT_EQ(h.Load(Dir.Path(), "kit.lvl"), RES_Ok);
  EXPECT_EQ(h.World->Types.GetType(1)->GraphicsLoaded, 1);
  EXPECT_EQ(h.World->Types.GetType(2)->GraphicsLoaded, 1);
  EXPECT_EQ(h.World->Types.GetType(3)->GraphicsLoaded, 0);
}

// The shares the load opens, with their depth, down to each slot's
// graphics (the frames' own reports below are the sprite arrays').
struct share_log : load_progress {
  void PushRange(float pct) override {
    if (Depth < 4) Reports.emplace_back(Depth, pct);
    ++Depth;
  }
  void PopRange() override { --Depth; }
  std::vector<std::pair<int, float>> Reports;
  int Depth = 0;
};

TEST_F(LevelLoading, TheBarAdvancesInFixedShares) {
  share_log log;
  headless_world h(nullptr, 0, LEVEL_Size, LEVEL_Size, WORLD_StandardSizeZ,
                   graphics_services{.Progress = &log});
  const int result = h.Load(Dir.Path(), "marsh.lvl");
  ASSERT_EQ(result, RES_Ok);
  EXPECT_EQ(log.Depth, 0);
  std::vector<std::pair<int, float>> top, inner;
  for (const auto &r : log.Reports)
    (r.first < 3 ? top : inner).push_back(r);
  const std::vector<std::pair<int, float>> shares = {{0, 100}, {1, 10},  {1, 5},  {1, 5}, {1, 10},
                                                     {1, 50},  {2, 100}, {1, 10}, {1, 10}};
  EXPECT_EQ(top, shares);
  // Within the graphics, each of the four active objects takes an equal
  // part of the first half, each other slot of the second; then the frames
  // of the type that no object uses report their own steps.
  std::vector<std::pair<int, float>> slots(4, {3, 12.5f});
  const size_t others = h.World->Objects.OtherSlots();
  slots.insert(slots.end(), others, {3, 50.0f / static_cast<float>(others)});
  slots.insert(slots.end(), 2, {3, 50.0f});
  EXPECT_EQ(inner, slots);
}

TEST_F(LevelLoading, LevelsBrokenAtEachFileFailAndLeaveNothingRegistered) {
  const std::string dir = Dir.Path();
  auto remove = [&](const char *name) { return [=] { std::filesystem::remove(dir + "/" + name); }; };
  auto cut = [&](const char *name, size_t keep) {
    return [=] { std::filesystem::resize_file(dir + "/" + name, keep); };
  };
  auto cutEnd = [&](const char *name, size_t drop) {
    return [=] {
      const std::string path = dir + "/" + name;
      std::filesystem::resize_file(path, std::filesystem::file_size(path) - drop);
    };
  };
  auto spoil = [&](const char *name) {
    return [=] { testing_support::WriteFileBytes(dir + "/" + name, std::string(300, 'x')); };
  };
  struct broken {
    const char *What;
    std::function<void()> Break;
    int Code;
  };
  const broken cases[] = {
      {"no level file", remove("marsh.lvl"), RES_NoFile},
      {"the world state cut", cut("marsh.lvl", 1000), RES_Fail},
      {"the objects cut", cutEnd("marsh.lvl", 10), RES_Fail},
      {"no type library", remove("marsh.tls"), RES_Fail},
      {"the type library cut", cutEnd("marsh.tls", 3), RES_Fail},
      {"a sound file missing", remove("step.wav"), RES_Fail},
      {"no level archive", remove("marsh.arh"), RES_Fail},
      {"the level archive spoiled", spoil("marsh.arh"), RES_Fail},
  };
  const std::string saved = dir + "/saved";
  std::filesystem::create_directory(saved);
  for (const char *name : {"marsh.lvl", "marsh.tls", "marsh.arh", "step.wav"})
    std::filesystem::copy_file(dir + "/" + name, saved + "/" + name);
  for (const broken &c : cases) {
    SCOPED_TRACE(c.What);
    for (const char *name : {"marsh.lvl", "marsh.tls", "marsh.arh", "step.wav"})
      std::filesystem::copy_file(saved + "/" + name, dir + "/" + name,
                                 std::filesystem::copy_options::overwrite_existing);
    c.Break();
    headless_world h(0, LEVEL_Size, LEVEL_Size);
    EXPECT_EQ(h.Load(dir, "marsh.lvl"), c.Code);
    ExpectNothingRegistered(h);
    // A failed load creates no file (an empty archive in place of the
    // missing one).
    EXPECT_EQ(std::filesystem::exists(dir + "/marsh.arh"), std::string(c.What) != "no level archive");
  }
}

// A saved world (world state, objects, random positions) loads with the
// random positions it was saved with, taken once the load is done; a level
// file written without them leaves the positions where they stand, and a
// spoiled block is refused without touching them.
TEST_F(LevelLoading, ASavedWorldBringsItsRandomPositions) {
  std::string saved;
  {
    headless_world h(0, LEVEL_Size, LEVEL_Size);
    ASSERT_EQ(h.Load(Dir.Path(), "marsh.lvl"), RES_Ok);
    random_index = 17;
    random_index2 = 201;
    file_stream *f = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(h.World->WriteSaved(*f), RES_Ok);
    saved.assign(reinterpret_cast<const char *>(f->Block.get()), f->Size);
    FileClose(f);
  }
  auto withWord = [&](std::size_t fromEnd, int32_t v) {
    std::string b = saved;
    PutI32(b.data() + b.size() - fromEnd, v);
    return b;
  };
  struct file {
    const char *What;
    std::string Bytes;
    int Code;
    int Position, Position2;
  };
  const file files[] = {
      {"saved", saved, RES_Ok, 17, 201},
      {"written before the positions", saved.substr(0, saved.size() - 12), RES_Ok, 5, 6},
      {"the block cut", saved.substr(0, saved.size() - 1), RES_Fail, 5, 6},
      {"the block's version only", saved.substr(0, saved.size() - 8), RES_Fail, 5, 6},
      {"another version", withWord(12, 2), RES_Fail, 5, 6},
      {"a position past the table", withWord(8, 256), RES_Fail, 5, 6},
      {"a negative position", withWord(4, -1), RES_Fail, 5, 6},
      {"bytes after the block", saved + "junk", RES_Fail, 5, 6},
  };
  for (const file &c : files) {
    SCOPED_TRACE(c.What);
    ASSERT_TRUE(testing_support::WriteFileBytes(Dir.File("saved.lvl"), c.Bytes));
    headless_world h(0, LEVEL_Size, LEVEL_Size);
    random_index = 5;
    random_index2 = 6;
    log_capture log;
    EXPECT_EQ(h.Load(Dir.Path(), "saved.lvl"), c.Code);
    EXPECT_EQ(random_index, c.Position);
    EXPECT_EQ(random_index2, c.Position2);
    if (c.Code == RES_Ok) {
      EXPECT_TRUE(CheckWorld(*h.World));
    } else {
      EXPECT_TRUE(log.Logged({"world::ReadRandomPositions"}));
      ExpectNothingRegistered(h);
    }
  }
}

// Without an audio device the samples load silently, and so does the level.
TEST_F(LevelLoading, ALevelWithSoundsLoadsWithoutAnAudioDevice) {
  timer_list timers;
  audio_system audio(
      platform::CreateSoundLibrary(platform::sound_backend::Automatic, "no such audio device"));
  ASSERT_STREQ(audio.Library()->BackendName(), "silent");
  world w(world_services{timers, nullptr, &audio}, LEVEL_Size, LEVEL_Size);
  testing_support::scoped_cwd cwd(Dir.Path());
  ASSERT_EQ(w.LoadLevel("marsh.lvl"), RES_Ok);
  ASSERT_EQ(w.Types.LevelSounds.Records.Size(), 2u);
  for (const sound_record &r : w.Types.LevelSounds.Records)
    EXPECT_GT(r.Sample, 0) << r.Name;
}

TEST_F(LevelLoading, TextsAndScriptMayBeMissing) {
  std::filesystem::remove(Dir.File("marsh.txt"));
  std::filesystem::remove(Dir.File("scripts/marsh.lua"));
  headless_world h(0, LEVEL_Size, LEVEL_Size);
  ASSERT_EQ(h.Load(Dir.Path(), "marsh.lvl"), RES_Ok);
  EXPECT_EQ(h.World->Texts.Count(), 0u);
  EXPECT_EQ(h.World->Texts.Get(0), nullptr);
  EXPECT_TRUE(CheckWorld(*h.World));
}

TEST_F(LevelLoading, TheAmbientTrackPlaysUntilItIsStoppedOrTheWorldIsRead) {
  headless_world h(0, LEVEL_Size, LEVEL_Size);
  ASSERT_EQ(h.Load(Dir.Path(), "marsh.lvl"), RES_Ok);
  world &w = *h.World;
  const sound_record &wind = w.Types.LevelSounds.Records[0];
  const int channel = w.PlayAmbient(wind);
  ASSERT_GT(channel, 0);
  EXPECT_EQ(w.AmbientChannel, channel);
  EXPECT_EQ(w.AmbientSound, wind.ID);
  EXPECT_EQ(h.Audio->Library()->ChannelStatus(channel), platform::SOUND_StatusPlaying);
  EXPECT_EQ(w.StopAmbient(), RES_Ok);
  EXPECT_EQ(w.AmbientChannel, 0);
  EXPECT_EQ(w.AmbientSound, wind.ID); // remembered for the save game
  EXPECT_EQ(h.Audio->Library()->ChannelStatus(channel), platform::SOUND_StatusEnded);
  // Reading a world state stops the track first.
  const int again = w.PlayAmbient(wind);
  file_stream *f = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  ASSERT_EQ(w.Write(*f), RES_Ok);
  FileSeek(f, 0);
  EXPECT_EQ(w.Read(*f), RES_Ok);
  FileClose(f);
  EXPECT_EQ(w.AmbientChannel, 0);
  EXPECT_EQ(h.Audio->Library()->ChannelStatus(again), platform::SOUND_StatusEnded);
}

TEST_F(LevelLoading, TheLevelsSamplesGoWithTheWorld) {
  headless_world h(0, LEVEL_Size, LEVEL_Size);
  ASSERT_EQ(h.Load(Dir.Path(), "marsh.lvl"), RES_Ok);
  std::vector<int> samples;
  for (const sound_record &r : h.World->Types.LevelSounds.Records)
    samples.push_back(r.Sample);
  h.World.reset();
  for (int sample : samples)
    EXPECT_EQ(h.Audio->Library()->SamplePlayEx(sample, 0, 1, 1, 0, 100, 0, 50), platform::SOUND_ErrHandle);
}

} // namespace
