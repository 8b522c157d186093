#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/file_stream.h"
#include "engine/random_table.h"
#include "engine/result.h"
#include "tests/testing/temp_dir.h"
#include "tests/world/world_fixtures.h"
#include "world/particles/particle_type.h"
#include "world/types/object_type.h"
#include "world/types/type_library.h"

using namespace world_fixtures;

namespace {

// Adds an object type of the id, flags and name.
void AddTyped(type_library &lib, int32_t id, uint32_t flags, const char *name) {
  object_type t;
  t.TypeID = id;
  t.Flags = flags;
  t.SetName(name);
  lib.Add(t);
}

// Sounds 1 and 3, a base type (id 5), then object types 3, 7 and another 7.
void FillLibrary(type_library &lib) {
  lib.LevelSounds.Add("data\\sounds\\wind.wav", 14);
  lib.LevelSounds.Add("data\\sounds\\step.wav", 10);
  base_type base;
  base.TypeID = 5;
  base.SetName("nothing");
  lib.Add(base);
  AddTyped(lib, 3, CLASS_Scenery, "tree");
  object_type full;
  FillType(full, 7);
  lib.Add(full);
  AddTyped(lib, 7, CLASS_Indicator, "later");
}

std::vector<uint8_t> LibraryBytes(const type_library &lib) {
  return BytesWritten([&](file_stream *f) { EXPECT_EQ(lib.Write(*f), RES_Ok); });
}

TEST(TypeLibrary, GetTypeFindsObjectTypesByTheirIds) {
  type_library lib;
  FillLibrary(lib);
  ASSERT_NE(lib.GetType(3), nullptr);
  EXPECT_STREQ(lib.GetType(3)->Name, "tree");
  // With two types of one id the later one wins.
  EXPECT_STREQ(lib.GetType(7)->Name, "later");
  for (int32_t id : {-1, 0, 4, 5, 8, 1 << 30})
    EXPECT_EQ(lib.GetType(id), nullptr) << id;
  // A type added later is found: the index is built again.
  AddTyped(lib, 9, CLASS_Item, "box");
  ASSERT_NE(lib.GetType(9), nullptr);
  EXPECT_STREQ(lib.GetType(9)->Name, "box");
  lib.Clear();
  EXPECT_EQ(lib.GetType(3), nullptr);
  EXPECT_TRUE(lib.LevelSounds.Records.Empty());
}

TEST(TypeLibrary, RecordRoundTrip) {
  type_library lib;
  FillLibrary(lib);
  const std::vector<uint8_t> rec = LibraryBytes(lib);
  type_library back;
  AddTyped(back, 1, 0, "old");
  ASSERT_EQ(ReadBytes(rec, [&](file_stream &f) { return back.Read(f); }), RES_Ok);
  EXPECT_EQ(back.GetType(1), nullptr); // what was there before is gone
  ASSERT_EQ(back.TypeList.Size(), 4u);
  auto it = back.TypeList.Begin();
  EXPECT_EQ(it->GetKind(), KIND_Base);
  EXPECT_EQ(it->TypeID, 5);
  ++it;
  ++it;
  auto original = lib.TypeList.Begin();
  ++original;
  ++original;
  ExpectSameType(static_cast<object_type &>(*it), static_cast<object_type &>(*original));
  ASSERT_EQ(back.LevelSounds.Records.Size(), 2u);
  EXPECT_STREQ(back.LevelSounds.Find(2)->Name, "data\\sounds\\step.wav");
  // Written again, the same record but for the types' runtime handles.
  EXPECT_EQ(LibraryBytes(back).size(), rec.size());
}

TEST(TypeLibrary, ReadRefusesBadRecordsAndKeepsWhatItHad) {
  type_library lib;
  FillLibrary(lib);
  const std::vector<uint8_t> rec = LibraryBytes(lib);
  auto expectKept = [](const std::vector<uint8_t> &bytes, int code, const std::string &what) {
    type_library t;
    AddTyped(t, 11, CLASS_Item, "kept");
    t.LevelSounds.Add("kept.wav", 1);
    EXPECT_EQ(ReadBytes(bytes, [&](file_stream &f) { return t.Read(f); }), code) << what;
    ASSERT_NE(t.GetType(11), nullptr) << what;
    EXPECT_EQ(t.LevelSounds.Records.Size(), 1u) << what;
  };
  expectKept(WithWord(rec, 0, 2), RES_Version, "version");
  // The word after the sound list is the type count; then the first kind.
  const std::size_t count = 4 + 4 + 2 * (4 + 4 + 4 + 128);
  ASSERT_EQ(rec.at(count), 4);
  expectKept(WithWord(rec, count, 0x7FFFFFFF), RES_Fail, "type count");
  expectKept(WithWord(rec, count + 4, 0x7777), RES_Fail, "kind without a class");
  expectKept(WithWord(rec, 4, 1000), RES_Fail, "sound count");
  // The first object type's id (the base type's record comes first).
  const std::size_t id = FindWord(rec, 3, count + 8);
  for (uint32_t bad : {uint32_t(-1), uint32_t(-100), uint32_t(TYPE_MaxTypeId) + 1, 0x7FFFFFFFu})
    expectKept(WithWord(rec, id, bad), RES_Fail, "type id " + std::to_string(int32_t(bad)));
  ExpectEveryTruncationFails(rec, [](file_stream &f) {
    type_library t;
    return t.Read(f);
  });
}

TEST(TypeLibrary, ReadRefusesEmitterChainsThatMultiplyWithoutEnd) {
  // A type of the library: a particle (spawns -1), an emitter spawning the
  // type of that id, or a plain object.
  struct kind_of {
    int32_t Kind, Id, Spawns = -1, Count = 4, OnTicks = 2;
  };
  struct chain_case {
    const char *Name;
    std::vector<kind_of> Types;
    int Expect;
  } cases[] = {
      {"an emitter of particles", {{KIND_Particle, 1}, {KIND_Emitter, 2, 1}}, RES_Ok},
      {"an emitter of emitters of particles",
       {{KIND_Particle, 1}, {KIND_Emitter, 2, 1}, {KIND_Emitter, 3, 2}},
       RES_Ok},
      {"three emitters deep",
       {{KIND_Particle, 1}, {KIND_Emitter, 2, 1}, {KIND_Emitter, 3, 2}, {KIND_Emitter, 4, 3}},
       RES_Fail},
      {"an emitter of itself", {{KIND_Emitter, 2, 2}}, RES_Fail},
      {"two emitters of each other", {{KIND_Emitter, 2, 3}, {KIND_Emitter, 3, 2}}, RES_Fail},
      {"an emitter of itself whose phases spawn nothing",
       {{KIND_Emitter, 2, 2, 0}, {KIND_Emitter, 3, 3, 5, 0}},
       RES_Ok},
      {"an emitter of itself that a later type of its id hides",
       {{KIND_Emitter, 2, 2}, {KIND_Particle, 2}},
       RES_Ok},
      {"a later emitter of itself", {{KIND_Particle, 2}, {KIND_Emitter, 2, 2}}, RES_Fail},
      {"an emitter of a type that makes no particles", {{KIND_Object, 5}, {KIND_Emitter, 2, 5}}, RES_Ok},
      {"an emitter of a type the library lacks", {{KIND_Emitter, 2, 9}}, RES_Ok},
  };
  for (const chain_case &c : cases) {
    SCOPED_TRACE(c.Name);
    type_library lib;
    for (const kind_of &k : c.Types) {
      if (k.Kind == KIND_Emitter) {
        emitter_type e;
        e.TypeID = k.Id;
        e.ParticleType = k.Spawns;
        e.Count = k.Count;
        e.OnTicks = k.OnTicks;
        lib.Add(e);
      } else if (k.Kind == KIND_Particle) {
        particle_type p;
        p.TypeID = k.Id;
        lib.Add(p);
      } else {
        AddTyped(lib, k.Id, CLASS_Scenery, "plain");
      }
    }
    type_library read;
    AddTyped(read, 11, CLASS_Item, "kept");
    EXPECT_EQ(ReadBytes(LibraryBytes(lib), [&](file_stream &f) { return read.Read(f); }), c.Expect);
    // A refused library leaves what was there.
    EXPECT_EQ(read.GetType(11) != nullptr, c.Expect != RES_Ok);
  }
}

TEST(TypeLibrary, RandomTypeAmongTheMatchingOnes) {
  type_library lib;
  AddTyped(lib, 1, WithSubclass(CLASS_Indicator, 5), "attack");
  AddTyped(lib, 2, CLASS_Scenery, "rock");
  AddTyped(lib, 3, WithSubclass(CLASS_Indicator, 6), "move");
  base_type base;
  base.TypeID = 4;
  lib.Add(base);
  const int saved = random_index;
  random_index = 17;
  std::map<std::string, int> seen;
  // One full turn of the random table.
  for (int i = 0; i < 256; ++i)
    ++seen[lib.GetRandomType(TF_ClassMask, CLASS_Indicator)->Name];
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_GT(seen["attack"], 96);
  EXPECT_GT(seen["move"], 96);
  EXPECT_EQ(random_index, 17);
  // Only one matches; none match (the base type has no flags to match).
  EXPECT_STREQ(lib.GetRandomType(0xFF, WithSubclass(CLASS_Indicator, 6))->Name, "move");
  EXPECT_EQ(lib.GetRandomType(TF_ClassMask, CLASS_Item), nullptr);
  EXPECT_EQ(lib.GetRandomType(0, 1), nullptr);
  random_index = saved;
}

TEST(TypeLibrary, LoadFromDiskOrArchive) {
  testing_support::temp_dir dir;
  testing_support::scoped_cwd cwd(dir.Path());
  type_library lib;
  FillLibrary(lib);
  const std::vector<uint8_t> rec = LibraryBytes(lib);
  file_stream *f = FileCreate("level.arh.tmp", nullptr, FILE_DiskOnly);
  ASSERT_NE(f, nullptr);
  FileClose(f);
  // In the archive only.
  f = FileCreate("units.tls", "level.arh", FILE_ArchiveOnly);
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(FileWrite(f, rec.data(), unsigned(rec.size())));
  ASSERT_TRUE(FileClose(f));
  type_library loaded;
  EXPECT_EQ(loaded.Load("units.tls", "level.arh"), RES_Ok);
  EXPECT_NE(loaded.GetType(3), nullptr);
  EXPECT_EQ(loaded.Load("missing.tls", "level.arh"), RES_NoFile);
  EXPECT_EQ(loaded.Load("units.tls", nullptr), RES_NoFile);
  // A broken file on disk is found first and refused.
  f = FileCreate("units.tls", nullptr, FILE_DiskOnly);
  ASSERT_TRUE(FileWrite(f, rec.data(), 10));
  ASSERT_TRUE(FileClose(f));
  EXPECT_EQ(loaded.Load("units.tls", "level.arh"), RES_Fail);
  EXPECT_NE(loaded.GetType(3), nullptr);
}

} // namespace
