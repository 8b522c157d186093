#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/file_stream.h"
#include "engine/result.h"
#include "graphics/sprites/sprite_array.h"
#include "platform/host_file.h"
#include "sprite_fixtures.h"
#include "tests/graphics/load_stand_ins.h"
#include "tests/graphics/memory_stream.h"
#include "tests/testing/temp_dir.h"

using namespace sprite_fixtures;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

// A loader that serves 3 x 2 pictures for the source files that exist on
// disk; every pixel holds the load generation, so a rebuilt sprite can be
// told from one read from an older compiled file.
int Loads = 0;
// Pixel i of a loaded picture is this plus i: generation 1 gives 1 2 3 in the first row and 4 5 6
// in the second.
uint16_t Generation = 1;

std::unique_ptr<sprite> FakeLoad(const char *name) {
  // A missing source fails before the counter, so Loads counts only pictures really served.
  if (!std::filesystem::exists(name)) return nullptr;
  ++Loads;
  auto s = std::make_unique<sprite>();
  s->Init("", 3, 2, 0, 0, SPR_FormatKeyed, 0, true);
  for (int i = 0; i < 6; ++i)
    PutWord(s->Data.get() + i * 2, uint16_t(Generation + i));
  return s;
}

class SpriteArrayFiles : public ::testing::Test {
protected:
  testing_support::temp_dir Dir;
  testing_support::scoped_cwd Cwd{Dir.Path()};
  sprite_array Array;
  served_images Images{FakeLoad};
  counted_progress Progress;
  graphics_services Uses{&Images, &Progress};

  void SetUp() override {
    // Both counters are globals and would carry over from the test before.
    Loads = 0;
    Generation = 1;
    Source("a.bmp", 1000);
    Source("b.bmp", 1000);
    Array.Add("a.bmp", SPR_FormatRle, 0, 0, 0, 0, 0);
    // Takes 2 x 2 pixels from column 1 on, so the first pixel of this sprite is Generation + 1.
    Array.Add("b.bmp", SPR_FormatKeyed, 1, 0, 2, 2, 0);
  }
  // The hook is global; clearing it here covers a test that ends early.
  void TearDown() override { platform::SetHostWriteHook(nullptr); }

  // Sets access and modification time alike. A failed assertion returns from this helper only, and
  // the calling test goes on.
  static void SetTime(const char *name, long seconds) {
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, name, times, 0), 0) << name;
  }
  static void Source(const char *name, long seconds) {
    // The content is arbitrary: the fake loader looks only at whether the file exists.
    ASSERT_TRUE(WriteFileBytes(name, "image"));
    SetTime(name, seconds);
  }
  // The sprite must have its pixels loaded.
  uint16_t FirstPixel(size_t i) { return Word(Array[i].Data.get()); }
};

} // namespace

TEST(SpriteArray, EleventhAddKeepsEarlierSprites) {
  sprite_array a;
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(a.Add(("s" + std::to_string(i)).c_str(), SPR_FormatKeyed, i, 2 * i, 1, 1, uint32_t(i)), i);
    ASSERT_TRUE(a[size_t(i)].AllocBitData(4));
    PutWord(a[size_t(i)].Data.get(), uint16_t(0x100 + i));
  }
  // The array is exactly full, so the next Add has to grow it and carry the ten sprites over with
  // their pixels.
  EXPECT_EQ(a.Sprites.Capacity(), 10u);
  EXPECT_EQ(a.Add("s10", SPR_FormatPlain, 0, 0, 1, 1, 0), 10);
  ASSERT_EQ(a.Count(), 11u);
  for (int i = 0; i < 10; ++i) {
    const sprite &s = a[size_t(i)];
    EXPECT_EQ(s.FileName, "s" + std::to_string(i));
    EXPECT_EQ(s.SrcX, i);
    EXPECT_EQ(s.SrcY, 2 * i);
    // A key of i shows up in the red part, which is therefore the lowest byte of the packed key.
    EXPECT_EQ(s.KeyR, i);
    ASSERT_NE(s.Data.get(), nullptr);
    EXPECT_EQ(Word(s.Data.get()), 0x100 + i);
  }
  EXPECT_EQ(a[10].Data.get(), nullptr);
}

TEST(SpriteArray, DescriptorLists) {
  sprite_array a;
  a.Add("one.bmp", SPR_FormatRle, 1, 2, 3, 4, 0x102030);
  a.Add("two.tga", SPR_FormatAlpha | SPR_KeyFromPixel, 0, 0, 0, 0, 0);
  std::vector<uint8_t> bytes = BytesWritten([&](file_stream *f) { EXPECT_EQ(a.WriteDesc(f), RES_Ok); });
  // Eight bytes of version and count, then 156 for each sprite.
  ASSERT_EQ(bytes.size(), 8u + 2 * 156);

  sprite_array b;
  // Reading must replace this entry, not append to it.
  b.Add("stale", 0, 0, 0, 0, 0, 0);
  file_stream *f = StreamOf(bytes);
  EXPECT_EQ(b.ReadDesc(f), RES_Ok);
  FileClose(f);
  ASSERT_EQ(b.Count(), 2u);
  EXPECT_STREQ(b[1].FileName, "two.tga");
  EXPECT_EQ(b[1].Flags, SPR_FormatAlpha | SPR_KeyFromPixel);
  EXPECT_EQ(b[0].PackedKey(), 0x102030u);

  // Every shorter length, from 0 to 319 bytes, has to be refused, wherever the cut falls.
  for (size_t n = 0; n < bytes.size(); ++n) {
    file_stream *cut = StreamOf({bytes.begin(), bytes.begin() + long(n)});
    EXPECT_NE(b.ReadDesc(cut), RES_Ok) << n;
    FileClose(cut);
  }

  struct row {
    const char *what;
    std::vector<uint8_t> bytes;
    int want;
    size_t count;
  } rows[] = {
      {"empty list", {1, 0, 0, 0, 0, 0, 0, 0}, RES_Ok, 0},
      {"version 2", {2, 0, 0, 0, 0, 0, 0, 0}, RES_Version, 0},
      {"count beyond the stream", {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, RES_Fail, 0},
  };
  for (const row &r : rows) {
    file_stream *s = StreamOf(r.bytes);
    EXPECT_EQ(b.ReadDesc(s), r.want) << r.what;
    EXPECT_EQ(b.Count(), r.count) << r.what;
    FileClose(s);
  }
}

// The array holds one sprite, so a header needs version 1 and count 1. The last two rows end
// inside the version and inside the count.
TEST(SpriteArray, BitsFileHeaderChecks) {
  sprite_array a;
  a.Add("", SPR_FormatKeyed, 0, 0, 1, 1, 0);
  struct row {
    std::vector<uint8_t> bytes;
    int want;
  } rows[] = {
      {{2, 0, 0, 0, 1, 0, 0, 0}, RES_Version},
      {{1, 0, 0, 0, 2, 0, 0, 0}, RES_Fail}, // count mismatch
      {{1, 0, 0}, RES_Fail},
      {{1, 0, 0, 0, 1, 0}, RES_Fail},
  };
  for (const row &r : rows) {
    file_stream *f = StreamOf(r.bytes);
    EXPECT_EQ(a.ReadBits(f), r.want);
    FileClose(f);
  }
}

TEST_F(SpriteArrayFiles, BuildsThenReadsAFreshFile) {
  EXPECT_EQ(Array.BuildBitsFile("out.spr", nullptr, nullptr, Uses), RES_Ok);
  EXPECT_EQ(Loads, 2);
  EXPECT_EQ(Array[0].Format(), SPR_FormatRle);
  EXPECT_EQ(Array[1].Width, 2); // cropped to its description
  EXPECT_EQ(Progress.Pushes, Progress.Pops);
  SetTime("out.spr", 2000);

  Array.FreeBitData();
  EXPECT_EQ(Array.BuildBitsFile("out.spr", nullptr, nullptr, Uses), RES_NothingToDo);
  EXPECT_EQ(Array.LoadBits("out.spr", nullptr, nullptr, Uses), RES_Ok);
  EXPECT_EQ(Loads, 2); // read, not rebuilt
  ASSERT_NE(Array[1].Data.get(), nullptr);
  EXPECT_EQ(FirstPixel(1), 2); // column 1 of the first generation
  EXPECT_FALSE(std::filesystem::exists("out.spr.tmp"));
}

TEST_F(SpriteArrayFiles, TouchedSourceRebuildsTheWholeFile) {
  ASSERT_EQ(Array.BuildBitsFile("out.spr", nullptr, nullptr, Uses), RES_Ok);
  SetTime("out.spr", 2000);
  std::string before = ReadFileBytes("out.spr");
  SetTime("b.bmp", 3000);
  Generation = 50;
  Loads = 0;
  EXPECT_EQ(Array.LoadBits("out.spr", nullptr, nullptr, Uses), RES_Ok);
  EXPECT_EQ(Loads, 2);
  EXPECT_NE(ReadFileBytes("out.spr"), before);
  EXPECT_EQ(FirstPixel(1), 51);
}

TEST_F(SpriteArrayFiles, MissingSourceKeepsTheFileAndFallsBack) {
  ASSERT_EQ(Array.BuildBitsFile("out.spr", nullptr, nullptr, Uses), RES_Ok);
  SetTime("out.spr", 2000);
  std::string before = ReadFileBytes("out.spr");
  std::filesystem::remove("a.bmp");
  EXPECT_EQ(Array.IsBitsFileFresh("out.spr", nullptr, nullptr), RES_Ok);

  // Stale for another reason: the rebuild fails on the missing source and
  // loading falls back to the old file.
  SetTime("b.bmp", 3000);
  Generation = 50;
  EXPECT_EQ(Array.BuildBitsFile("out.spr", nullptr, nullptr, Uses), RES_Fail);
  EXPECT_EQ(Array.LoadBits("out.spr", nullptr, nullptr, Uses), RES_Ok);
  EXPECT_EQ(ReadFileBytes("out.spr"), before);
  EXPECT_EQ(FirstPixel(1), 2);
  EXPECT_EQ(Progress.Pushes, Progress.Pops);
}

TEST_F(SpriteArrayFiles, CountMismatchRebuildsOrFails) {
  ASSERT_EQ(Array.BuildBitsFile("out.spr", nullptr, nullptr, Uses), RES_Ok);
  SetTime("out.spr", 2000);
  Source("c.bmp", 1000);
  Array.Add("c.bmp", SPR_FormatKeyed, 0, 0, 0, 0, 0);
  EXPECT_EQ(Array.IsBitsFileFresh("out.spr", nullptr, nullptr), RES_Fail);
  EXPECT_EQ(Array.LoadBits("out.spr", nullptr, nullptr, Uses), RES_Ok); // rebuilt with three

  SetTime("out.spr", 2000);
  Array.Add("d.bmp", SPR_FormatKeyed, 0, 0, 0, 0, 0); // no such source
  EXPECT_EQ(Array.LoadBits("out.spr", nullptr, nullptr, Uses), RES_Fail);
}

TEST_F(SpriteArrayFiles, FailedWriteLeavesTheOldFile) {
  ASSERT_EQ(Array.BuildBitsFile("out.spr", nullptr, nullptr, Uses), RES_Ok);
  SetTime("out.spr", 2000);
  std::string before = ReadFileBytes("out.spr");
  SetTime("a.bmp", 3000);
  Generation = 50;
  platform::SetHostWriteHook([](int, size_t) { return false; });
  EXPECT_EQ(Array.BuildBitsFile("out.spr", nullptr, nullptr, Uses), RES_Fail);
  platform::SetHostWriteHook(nullptr);
  EXPECT_EQ(ReadFileBytes("out.spr"), before);
  EXPECT_FALSE(std::filesystem::exists("out.spr.tmp"));
}

TEST_F(SpriteArrayFiles, MissingBitsFileWithoutSources) {
  std::filesystem::remove("a.bmp");
  EXPECT_EQ(Array.IsBitsFileFresh("none.spr", nullptr, nullptr), RES_Fail);
  EXPECT_EQ(Array.LoadBits("none.spr", nullptr, nullptr, Uses), RES_NoFile);
  EXPECT_EQ(Progress.Pushes, Progress.Pops);
}

TEST_F(SpriteArrayFiles, EmptyArrayBuildsAndLoads) {
  sprite_array empty;
  EXPECT_EQ(empty.BuildBitsFile("empty.spr", nullptr, nullptr, Uses), RES_Ok);
  EXPECT_EQ(ReadFileBytes("empty.spr"), std::string("\1\0\0\0\0\0\0\0", 8));
  EXPECT_EQ(empty.LoadBits("empty.spr", nullptr, nullptr, Uses), RES_Ok);
  EXPECT_EQ(Progress.Pushes, 0);
}

TEST_F(SpriteArrayFiles, BitsFileInsideAnArchive) {
  ASSERT_EQ(Array.BuildBitsFile("shell.spr", "Data.arh", nullptr, Uses), RES_Ok);
  EXPECT_FALSE(std::filesystem::exists("shell.spr")); // written into the archive
  EXPECT_EQ(Array.IsBitsFileFresh("shell.spr", "Data.arh", nullptr), RES_Ok);

  // A rebuild replaces the entry.
  Generation = 70;
  SetTime("a.bmp", 4102444800); // far in the future: stale
  ASSERT_EQ(Array.BuildBitsFile("shell.spr", "Data.arh", nullptr, Uses), RES_Ok);
  Array.FreeBitData();
  file_stream *f = FileOpen("shell.spr", "Data.arh", FILE_ArchiveOnly);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Array.ReadBits(f), RES_Ok);
  FileClose(f);
  EXPECT_EQ(FirstPixel(1), 71);
}
