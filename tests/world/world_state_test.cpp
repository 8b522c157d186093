/*
 * Saves a small world to one byte record, reads it into another world, and then alters the record
 * to see what the reader accepts. Fill gives the state recognisable values, StateOf writes it, and
 * LayoutOf works out where the nested parts begin so that a test can remove, spoil or cut them. A
 * successful read replaces the state but keeps the objects already in the world; a refused one
 * must leave no trace. Versions 1 and 4 are read, and version 1 is written.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/result.h"
#include "tests/world/record_stream.h"
#include "tests/world/world_support.h"
#include "world/sides/fog_map.h"
#include "world/world.h"

using namespace world_testing;

namespace {

// A world with something in every part of its state.
void Fill(small_world &s) {
  world &w = s.World;
  std::snprintf(w.BaseName, sizeof w.BaseName, "%s", "marsh");
  w.Ticks = 1234;
  fog_map &m = w.Sides.Maps.emplace_back(w.PathFinder->Width, w.PathFinder->Height);
  m.SideId = 1;
  m.Reveal(0, 0, 3);
  w.Sides.Relations = {{0}};
  // Cost and height differ from what a fresh small world holds (0 and 3), so a value that was read
  // can be told from a default.
  w.PathFinder->GetCell(3, 4)->Cost = 10000;
  w.Heights.Set(5, 6, 2);
  w.MiniMap.Init("minimap", 4, 3, 0, 0, SPR_FormatPlain, 0, true);
  w.MiniMap.Data[0] = 0x5A;
  for (int i = 0; i < 4; ++i)
    w.Reserved[i] = 10 * (i + 1);
  w.PlayTime = 777;
  w.AmbientSound = 3;
}

bytes StateOf(world &w) {
  return Written([&](file_stream *f) { EXPECT_EQ(w.Write(*f), RES_Ok); });
}

// Where the parts of a version 1 record of a small world begin.
struct layout {
  size_t Grid, Sides, Finder, Heights, MiniMap, Counters;
};

// The version, 28 more bytes and the 128 bytes of the base name put the name at offset 32 and the
// grid at 160. The sides and the path finder are measured by writing them again, so s must be
// unchanged since rec was written. The heights take 12 bytes and one byte for each cell, and the
// counters are found by counting 28 back from the end.
layout LayoutOf(small_world &s, const bytes &rec) {
  layout l;
  l.Grid = 4 + 24 + 4 + 128;
  l.Sides = l.Grid + 4 + 36;
  l.Finder = l.Sides + Written([&](file_stream *f) { s.World.Sides.Write(f); }).size();
  l.Heights = l.Finder + Written([&](file_stream *f) { s.World.PathFinder->Save(f); }).size();
  l.MiniMap = l.Heights + 12 + static_cast<size_t>(s.World.Heights.Width() * s.World.Heights.Height());
  l.Counters = rec.size() - 28;
  return l;
}

TEST(WorldState, RoundTrip) {
  small_world s;
  Fill(s);
  const bytes rec = StateOf(s.World);
  small_world t;
  ASSERT_EQ(ReadFrom(rec, [&](file_stream *f) { return t.World.Read(*f); }), RES_Ok);
  world &w = t.World;
  EXPECT_STREQ(w.BaseName, "marsh");
  EXPECT_EQ(w.Ticks, 1234);
  EXPECT_EQ(w.Bounds.x0, fixed(-512));
  EXPECT_EQ(w.Bounds.z1, fixed(256));
  ASSERT_NE(w.Sides.FindSide(1), nullptr);
  // Fill revealed the ground around (0, 0), the middle of the world, which is cell (32, 32) of the
  // map.
  EXPECT_EQ(*w.Sides.FindSide(1)->GetCell(32, 32), FOG_Visible);
  EXPECT_EQ(w.PathFinder->GetCell(3, 4)->Cost, 10000);
  EXPECT_EQ(w.Heights.At(5, 6), 2);
  EXPECT_EQ(w.Heights.At(0, 0), 3);
  EXPECT_EQ(w.MiniMap.Width, 4);
  EXPECT_EQ(w.MiniMap.Data[0], 0x5A);
  EXPECT_EQ(w.Reserved[2], 30);
  EXPECT_EQ(w.PlayTime, 777);
  EXPECT_EQ(w.AmbientSound, 3);
  // Written again, the same record but for the time stamp, which the read
  // restarts.
  const bytes again = StateOf(w);
  ASSERT_EQ(again.size(), rec.size());
  // Leaves out the word that starts 8 bytes before the end, where the time stamp stands, and
  // compares the last word by itself.
  EXPECT_EQ(again.substr(0, rec.size() - 8), rec.substr(0, rec.size() - 8));
  EXPECT_EQ(again.substr(rec.size() - 4), rec.substr(rec.size() - 4));
}

TEST(WorldState, AVersionFourRecordGetsOpenGroundOfThePathFindersSize) {
  small_world s;
  Fill(s);
  const bytes full = StateOf(s.World);
  const layout l = LayoutOf(s, full);
  // Version 4 has no heights, so the bytes from l.Heights up to l.MiniMap are dropped.
  bytes v4 = full.substr(0, l.Heights) + full.substr(l.MiniMap);
  Put32(v4, 0, 4);
  small_world t;
  // Another size and value beforehand, so that neither the size nor the zeros found below can be
  // left over.
  t.World.Heights.Init(3, 3);
  t.World.Heights.Fill(9);
  ASSERT_EQ(ReadFrom(v4, [&](file_stream *f) { return t.World.Read(*f); }), RES_Ok);
  ASSERT_EQ(t.World.Heights.Width(), t.World.PathFinder->Width);
  ASSERT_EQ(t.World.Heights.Height(), t.World.PathFinder->Height);
  for (int i = 0; i < t.World.Heights.Width() * t.World.Heights.Height(); ++i)
    ASSERT_EQ(t.World.Heights.Cells()[i], 0) << i;
  EXPECT_EQ(t.World.AmbientSound, 3);
  // Written again it is a version 1 record.
  EXPECT_EQ(Get32(StateOf(t.World), 0), 1u);
}

TEST(WorldState, RefusedRecordsLeaveTheWorldAsItWas) {
  small_world s;
  Fill(s);
  const bytes good = StateOf(s.World);
  const layout l = LayoutOf(s, good);
  // Reads rec into a fresh world marked with values that the good record does not hold, then
  // expects the error code and the marks. The placed object gives CheckWorld something that must
  // still be filed properly after the refusal.
  auto expectKept = [&](const bytes &rec, int code, const std::string &what) {
    small_world t;
    std::snprintf(t.World.BaseName, sizeof t.World.BaseName, "%s", "kept");
    t.World.Heights.Set(1, 1, 7);
    scripted_type &type = t.AddType(1, false);
    t.Place(type, 0, 0);
    EXPECT_EQ(ReadFrom(rec, [&](file_stream *f) { return t.World.Read(*f); }), code) << what;
    EXPECT_STREQ(t.World.BaseName, "kept") << what;
    EXPECT_EQ(t.World.Ticks, 0) << what;
    EXPECT_EQ(t.World.Heights.At(1, 1), 7) << what;
    EXPECT_TRUE(t.World.Sides.Maps.empty()) << what;
    EXPECT_EQ(t.World.PathFinder->GetCell(3, 4)->Cost, 0) << what;
    EXPECT_TRUE(CheckWorld(t.World)) << what;
  };
  bytes version = good;
  Put32(version, 0, 2);
  expectKept(version, RES_Version, "version 2");
  // A nested record's own version refusal fails the whole record.
  for (auto [at, what] : {std::pair{l.Grid, "grid"},
                          {l.Sides, "sides"},
                          {l.Finder, "path finder"},
                          {l.Heights, "heights"},
                          {l.MiniMap, "minimap"}}) {
    bytes spoiled = good;
    Put32(spoiled, at, 99);
    expectKept(spoiled, RES_Fail, what);
  }
  for (const char *name : {"..\\..\\evil", "c:evil", "sub/dir", "a\\b"}) {
    bytes spoiled = good;
    // Clears the field first, so that the name ends in a zero and only its characters can be the
    // reason for the refusal.
    std::memset(&spoiled[32], 0, 128);
    std::memcpy(&spoiled[32], name, std::strlen(name));
    expectKept(spoiled, RES_Fail, name);
  }
  bytes unterminated = good;
  std::memset(&unterminated[32], 'a', 128);
  expectKept(unterminated, RES_Fail, "base name without its end");
  // Cut within each part and at its edges.
  for (size_t at : {size_t(0), size_t(3), size_t(20), l.Grid, l.Grid + 10, l.Sides, l.Sides + 50, l.Finder,
                    l.Finder + 1000, l.Heights - 1, l.Heights, l.Heights + 13, l.MiniMap, l.MiniMap + 30,
                    l.Counters, good.size() - 1})
    expectKept(good.substr(0, at), RES_Fail, "cut at " + std::to_string(at));
}

TEST(WorldState, ObjectsHeldStayFiledInTheGridThatIsRead) {
  small_world s;
  Fill(s);
  const bytes rec = StateOf(s.World);
  small_world t;
  scripted_type &type = t.AddType(1, true);
  world_object *obj = t.Place(type, 100, 100);
  ASSERT_EQ(ReadFrom(rec, [&](file_stream *f) { return t.World.Read(*f); }), RES_Ok);
  EXPECT_TRUE(CheckWorld(t.World));
  // The query spans the whole world, so it finds the object wherever it lies, provided it was
  // filed in the grid that came with the record.
  box3d all = t.World.Bounds;
  object_array<world_object> found;
  t.World.Grid.Query(all, found, 0, 0);
  ASSERT_EQ(found.Size(), 1u);
  EXPECT_EQ(found[0], obj);
}

} // namespace
