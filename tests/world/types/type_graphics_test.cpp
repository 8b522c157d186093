#include "world/types/object_type.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/files/file_stream.h"
#include "engine/result.h"
#include "graphics/sprites/sprite.h"
#include "platform/directories.h"
#include "tests/graphics/load_stand_ins.h"
#include "tests/graphics/sprites/sprite_fixtures.h"
#include "tests/testing/temp_dir.h"
#include "tests/world/world_fixtures.h"

using namespace world_fixtures;

namespace {

// Source images: "a.bmp" and "b.bmp" are 2 x 2 keyed pictures whose pixels
// carry the picture's letter; every other name is missing.
int Loads = 0;
std::unique_ptr<sprite> FakeLoad(const char *name) {
  // A missing name counts as a load too, so Loads == 0 means that no source was even asked for.
  ++Loads;
  const char *base = FileNamePart(name);
  if (std::strcmp(base, "a.bmp") != 0 && std::strcmp(base, "b.bmp") != 0) return nullptr;
  auto s = std::make_unique<sprite>();
  s->Init("", 2, 2, 0, 0, SPR_FormatKeyed, 0, true);
  // The letter is the high byte and the pixel's index the low one: the last pixel of "a.bmp" is
  // 0x6103.
  for (int i = 0; i < 4; ++i)
    sprite_fixtures::PutWord(s->Data.get() + 2 * i, uint16_t(base[0] << 8 | i));
  return s;
}

struct TypeGraphics : ::testing::Test {
  TypeGraphics() {
    // The counter is a global and outlives the fixture, so each test has to start it again.
    Loads = 0;
    Type.SetName("crate");
    Type.TypeID = 3;
    Type.Frames.Add("data\\sprites\\a.bmp", SPR_FormatKeyed, 0, 0, 0, 0, 0);
    Type.Frames.Add("data\\sprites\\b.bmp", SPR_FormatKeyed, 0, 0, 0, 0, 0);
  }

  // Compiled frames of a type like this one in the level archive, whose
  // pixels say "compiled".
  void CompileInto(const char *archive, int frames) {
    object_type compiled;
    for (int i = 0; i < frames; ++i) {
      compiled.Frames.Add("x.bmp", SPR_FormatKeyed, 0, 0, 0, 0, 0);
      // 0xC0DE cannot come from FakeLoad, whose high byte is 'a' or 'b', so the first pixel names
      // the source.
      sprite_fixtures::MakeRaw(compiled.Frames[std::size_t(i)], 1, 1, SPR_FormatKeyed, {0xC0DE});
    }
    // The entry is named after the type: LoadGraphics of the type "crate" finds its frames under
    // this name.
    ASSERT_EQ(compiled.WriteBitData("crate\\crate.tgd", archive), RES_Ok);
  }

  uint16_t FirstWord(std::size_t frame) { return sprite_fixtures::Word(Type.Frames[frame].Data.get()); }

  testing_support::temp_dir Dir;
  testing_support::scoped_cwd Cwd{Dir.Path()};
  object_type Type;
  served_images Images{FakeLoad};
  counted_progress Progress;
  graphics_services Uses{&Images, &Progress};
};

TEST_F(TypeGraphics, CompiledFramesComeFromTheLevelArchive) {
  CompileInto("level.arh", 2);
  // The frames' own file is rejected from anywhere but the archive.
  ASSERT_EQ(Type.ReadBitData("crate\\crate.tgd", nullptr, &Progress), RES_NoFile);
  ASSERT_EQ(Type.LoadGraphics("level.lvl", Uses), RES_Ok);
  EXPECT_EQ(Type.GraphicsLoaded, 1);
  EXPECT_EQ(Loads, 0);
  EXPECT_EQ(FirstWord(0), 0xC0DE);
  EXPECT_EQ(FirstWord(1), 0xC0DE);
  // Once loaded, nothing more happens.
  std::filesystem::remove(Dir.File("level.arh"));
  EXPECT_EQ(Type.LoadGraphics("level.lvl", Uses), RES_Ok);
  EXPECT_EQ(Type.GraphicsLoaded, 1);
  EXPECT_EQ(Loads, 0);
}

TEST_F(TypeGraphics, WithoutCompiledFramesTheSourcesAreRebuiltWithProgress) {
  struct fallback_case {
    const char *What;
    int CompiledFrames; // 0: no compiled file at all
  } cases[] = {{"no compiled file", 0}, {"a compiled file of three frames", 3}, {"of one frame", 1}};
  for (const fallback_case &c : cases) {
    object_type t = Type;
    Loads = Progress.Pushes = Progress.Pops = 0;
    std::filesystem::remove(Dir.File("level.arh"));
    if (c.CompiledFrames) CompileInto("level.arh", c.CompiledFrames);
    Progress.Pushes = Progress.Pops = 0;
    ASSERT_EQ(t.LoadGraphics("level", Uses), RES_Ok) << c.What;
    EXPECT_EQ(t.GraphicsLoaded, 1) << c.What;
    EXPECT_EQ(sprite_fixtures::Word(t.Frames[0].Data.get()), 'a' << 8) << c.What;
    EXPECT_EQ(sprite_fixtures::Word(t.Frames[1].Data.get()), 'b' << 8) << c.What;
    // One step of the loading bar per frame.
    EXPECT_EQ(Progress.Pushes, 2) << c.What;
    EXPECT_EQ(Progress.Pops, 2) << c.What;
  }
}

TEST_F(TypeGraphics, NoWayToThePixelsFailsAndStaysUnloaded) {
  Type.Frames.Add("data\\sprites\\missing.bmp", SPR_FormatKeyed, 0, 0, 0, 0, 0);
  EXPECT_EQ(Type.LoadGraphics("level", Uses), RES_Fail);
  EXPECT_EQ(Type.GraphicsLoaded, 0);
}

TEST_F(TypeGraphics, ATypeWithoutFramesLoadsNothing) {
  object_type empty;
  empty.SetName("empty");
  EXPECT_EQ(empty.LoadGraphics("level", Uses), RES_Ok);
  EXPECT_EQ(empty.GraphicsLoaded, 0);
  EXPECT_EQ(Loads, 0);
}

TEST_F(TypeGraphics, TheProgramsLevelDirectoryIsMadeCurrent) {
  std::filesystem::create_directories(Dir.File("data/worlds"));
  {
    testing_support::scoped_cwd there(Dir.File("data/worlds"));
    CompileInto("level.arh", 2);
  }
  std::filesystem::create_directories(Dir.File("elsewhere"));
  testing_support::scoped_cwd elsewhere(Dir.File("elsewhere"));
  ASSERT_EQ(Type.LoadGraphics("level", Uses, Dir.Path().c_str()), RES_Ok);
  EXPECT_EQ(Loads, 0);
  EXPECT_EQ(FirstWord(0), 0xC0DE);
  EXPECT_EQ(std::filesystem::path(platform::CurrentDirectory()),
            std::filesystem::path(Dir.File("data/worlds")));
}

TEST_F(TypeGraphics, WrittenFramesReadBack) {
  ASSERT_EQ(Type.CreateBitData(nullptr, Uses), RES_Ok);
  ASSERT_EQ(Type.WriteBitData("crate\\crate.tgd", "level.arh"), RES_Ok);
  object_type back = Type;
  back.FreeBitData();
  EXPECT_EQ(back.Frames[0].Data.get(), nullptr);
  ASSERT_EQ(back.ReadBitData("crate\\crate.tgd", "level.arh", &Progress), RES_Ok);
  ASSERT_NE(back.Frames[1].Data.get(), nullptr);
  EXPECT_EQ(std::memcmp(back.Frames[1].Data.get(), Type.Frames[1].Data.get(), 8), 0);
  EXPECT_EQ(back.ReadBitData("other\\other.tgd", "level.arh", &Progress), RES_NoFile);
}

} // namespace

TEST_F(TypeGraphics, AGraphicsFileNamedByANameThatLeavesItsFolderIsNotWritten) {
  ASSERT_EQ(Type.CreateBitData(nullptr, Uses), RES_Ok);
  std::filesystem::create_directories(Dir.File("level"));
  testing_support::scoped_cwd inside(Dir.File("level"));
  // The graphics file's path as a level builds it from a type's name.
  auto path = [](const std::string &name) { return name + "\\" + name + ".tgd"; };
  for (const char *name : {"..", ".", "...", ". .", "..\\up", "../up", "a\\..\\..\\up", "C:", "C:up", "\\up",
                           "/up", "", "up\ttab", "up:stream"}) {
    Type.SetName(name);
    EXPECT_EQ(Type.WriteBitData(path(name).c_str(), nullptr), RES_NoFile) << '"' << name << '"';
    EXPECT_EQ(Type.WriteBitData(path(name).c_str(), "level.arh"), RES_NoFile) << '"' << name << '"';
  }
  // Nothing was made, inside the folder or above it.
  EXPECT_TRUE(std::filesystem::is_empty(Dir.File("level")));
  size_t entries = 0;
  for (const auto &e : std::filesystem::recursive_directory_iterator(Dir.Path()))
    entries += e.path() != std::filesystem::path(Dir.File("level"));
  EXPECT_EQ(entries, 0u);
  // Plain names still write, in the archive and on disk.
  Type.SetName("crate.v2");
  EXPECT_EQ(Type.WriteBitData(path("crate.v2").c_str(), "level.arh"), RES_Ok);
  EXPECT_EQ(Type.WriteBitData("crate.v2.tgd", nullptr), RES_Ok);
  EXPECT_TRUE(std::filesystem::exists(Dir.File("level/crate.v2.tgd")));
}
