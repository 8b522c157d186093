#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/files/file_stream.h"
#include "engine/little_endian.h"
#include "engine/result.h"
#include "path/path_finder.h"
#include "platform/message_box.h"
#include "tests/path/path_invariants.h"

using path_testing::CheckInvariants;

namespace {

using bytes = std::string;

bytes SaveToBytes(path_finder &f) {
  file_stream *s = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  EXPECT_NE(s, nullptr);
  EXPECT_EQ(f.Save(s), RES_Ok);
  bytes out(FileSize(s), '\0');
  EXPECT_TRUE(FileSeek(s, 0));
  EXPECT_TRUE(out.empty() || FileRead(s, out.data(), static_cast<unsigned>(out.size())));
  FileClose(s);
  return out;
}

int LoadFromBytes(path_finder &f, const bytes &data) {
  file_stream *s = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  EXPECT_NE(s, nullptr);
  if (!data.empty()) {
    EXPECT_TRUE(FileWrite(s, data.data(), static_cast<unsigned>(data.size())));
  }
  EXPECT_TRUE(FileSeek(s, 0));
  int res = f.Load(s);
  FileClose(s);
  return res;
}

void Put32(bytes &b, size_t at, std::int32_t v) {
  PutI32(b.data() + at, v);
}
std::int32_t Get32(const bytes &b, size_t at) {
  return GetI32(b.data() + at);
}
void Append32(bytes &b, std::int32_t v) {
  b.append(4, '\0');
  Put32(b, b.size() - 4, v);
}

// Where the parts of a version-1 image lie.
struct layout {
  size_t Cells = 20, Movers = 0, Ring = 0, Stamp = 0;
  std::vector<size_t> Entry;
  int Width = 0;
  explicit layout(const bytes &b) {
    Width = Get32(b, 12);
    Movers = Cells + static_cast<size_t>(Get32(b, 12) * Get32(b, 16)) * 52;
    size_t at = Movers + 8;
    for (int i = 0; i < Get32(b, Movers + 4); ++i) {
      Entry.push_back(at);
      const int steps = Get32(b, at + 26);
      at += 38 + (steps ? static_cast<size_t>(steps + 1) * 9 : 0);
    }
    Ring = at;
    Stamp = Ring + 20 + static_cast<size_t>(Get32(b, Ring + 4)) * 13;
  }
  size_t Cell(int x, int y) const { return Cells + static_cast<size_t>(y * Width + x) * 52; }
};

// A small world in motion: soldiers walking, a vehicle, a hidden unit, a
// blocked walker holding its path, requests queued across the ring's wrap.
void BuildScene(path_finder &f, int movers = 8) {
  f.Init(16, 12, 6, 128, 1, movers);
  for (int y = 0; y < 12; ++y)
    f.GetCell(7, y)->Cost = y == 5 ? 200 : 10000; // a wall with one costly gap
  std::vector<path_mover *> m;
  const int at[6][3] = {{1, 1, 1}, {2, 8, 1}, {9, 2, 5}, {3, 3, 1}, {12, 10, 1}, {0, 11, 1}};
  for (auto &a : at) {
    path_mover *u = f.AllocMover();
    u->Width = u->Height = static_cast<int8_t>(a[2]);
    f.PlaceMover(u, a[0], a[1]);
    m.push_back(u);
  }
  f.QueueRequest(m[0], 14, 6, SEARCH_Path);
  f.QueueRequest(m[1], 13, 1, SEARCH_Path);
  f.QueueRequest(m[2], 2, 10, SEARCH_Line);
  f.Update();
  f.Update();
  for (int i = 0; i < 8; ++i)
    f.StepMover(m[0]);
  m[1]->Flags |= MOVER_NoPath; // blocked, path kept
  f.UnplaceMover(m[5]);
  f.FreeMover(m[3]);
  f.QueueRequest(m[4], 1, 10, SEARCH_Penalised);
  f.QueueRequest(m[2], 0, 0, SEARCH_Free);
  f.QueueRequest(m[5], 5, 5, SEARCH_Path);
  ASSERT_TRUE(CheckInvariants(f));
}

} // namespace

TEST(PathFinderState, RoundTripRestoresEverythingAndRunsOnAlike) {
  path_finder a;
  BuildScene(a);
  const bytes image = SaveToBytes(a);
  path_finder b;
  b.Init(3, 3, 1, 4, 0, 2); // another size: the record decides
  ASSERT_EQ(LoadFromBytes(b, image), RES_Ok);
  EXPECT_TRUE(CheckInvariants(b));
  EXPECT_EQ(b.Width, 16);
  EXPECT_EQ(b.MoverCount, 8);
  EXPECT_EQ(b.RingSize, 7);
  EXPECT_EQ(b.OpenList->Capacity, 128);
  EXPECT_EQ(b.Stamp, a.Stamp);
  EXPECT_EQ(b.MoverIndex(b.FirstMover), 0);
  EXPECT_EQ(b.MoverIndex(b.LastMover), 5);
  EXPECT_TRUE(b.Movers[5].Flags & MOVER_InUse);
  EXPECT_FALSE(b.Movers[5].Placed);
  EXPECT_TRUE(b.Movers[2].Placed);
  // The search fields are not taken; everything else is written back alike.
  bytes again = SaveToBytes(b);
  const layout l(image);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x)
      for (size_t field = 20; field < 52; ++field)
        again[l.Cell(x, y) + field] = image[l.Cell(x, y) + field];
  EXPECT_EQ(again, image);
  // Both go on step for step.
  for (int step = 0; step < 30; ++step) {
    a.Update();
    b.Update();
    for (int i = 0; i < 8; ++i)
      if (a.Movers[i].Flags & MOVER_InUse) {
        ASSERT_EQ(a.StepMover(a.Movers.get() + i), b.StepMover(b.Movers.get() + i)) << step;
      }
  }
  a.Stamp = b.Stamp = 0;
  bytes sa = SaveToBytes(a), sb = SaveToBytes(b);
  const layout la(sa);
  for (size_t at = la.Cells; at < la.Movers; at += 52)
    for (size_t k = 20; k < 52; ++k)
      sb[at + k] = sa[at + k];
  EXPECT_EQ(sa, sb);
}

// A state read back writes the same record, the last search's fields of
// every cell included (a saved game read again has the hash it was saved
// with); both go on alike.
TEST(PathFinderState, AStateReadBackWritesTheSameRecord) {
  path_finder a;
  BuildScene(a);
  const bytes image = SaveToBytes(a);
  path_finder b;
  ASSERT_EQ(LoadFromBytes(b, image), RES_Ok);
  EXPECT_TRUE(SaveToBytes(b) == image);
  for (int step = 0; step < 10; ++step) {
    a.Update();
    b.Update();
  }
  EXPECT_TRUE(SaveToBytes(b) == SaveToBytes(a));
  // A stamp beyond the saved counter is forgotten: no later search takes
  // that cell for one of its own.
  bytes later = image;
  const layout l(image);
  Put32(later, l.Cell(0, 0) + 44, Get32(image, l.Stamp) + 1);
  ASSERT_EQ(LoadFromBytes(b, later), RES_Ok);
  EXPECT_EQ(b.Node(b.GetCell(0, 0)).Stamp, 0u);
}

TEST(PathFinderState, EmptyTableStillWritesEveryEntry) {
  path_finder f;
  f.Init(4, 3, 128, 128, 8, 0x10000);
  const bytes image = SaveToBytes(f);
  EXPECT_EQ(image.size(), 20u + 12 * 52 + 8 + 0x10000u * 38 + 20 + 129 * 13 + 4);
  path_finder g;
  ASSERT_EQ(LoadFromBytes(g, image), RES_Ok);
  EXPECT_EQ(g.FirstMover, nullptr);
  EXPECT_EQ(g.LastMover, nullptr);
  path_mover *m = f.AllocMover();
  ASSERT_EQ(LoadFromBytes(g, SaveToBytes(f)), RES_Ok);
  EXPECT_EQ(g.FirstMover, g.Movers.get() + f.MoverIndex(m));
  EXPECT_EQ(g.LastMover, g.FirstMover);
}

TEST(PathFinderState, OlderGridRecordsKeepMoversAndRequests) {
  path_finder f;
  BuildScene(f);
  const bytes before = SaveToBytes(f);
  for (int version : {2, 3}) {
    SCOPED_TRACE(version);
    path_finder g;
    ASSERT_EQ(LoadFromBytes(g, before), RES_Ok);
    bytes r;
    Append32(r, version);
    for (std::int32_t v : {77, 16, 12, 9000, 30, 21, 29})
      Append32(r, v);
    if (version == 2)
      Append32(r, 0x12345);
    else
      r += std::string("\x45\x23", 2);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) {
        const int cost = (x + y) % 5 == 0 ? 9000 : x;
        if (version == 2) {
          // Stored occupants and traffic name another table: not taken.
          for (std::int32_t v : {x, y, cost, 3, 40, 1, 2, 3, 4, 5, 6, 0x7FFFFFFF, 9})
            Append32(r, v);
        } else {
          bytes cell(27, '\x5A');
          Put32(cell, 4, cost);
          r += cell;
        }
      }
    ASSERT_EQ(LoadFromBytes(g, r), RES_Ok);
    EXPECT_EQ(g.Reserved, 77);
    EXPECT_EQ(g.BlockedCost, 9000);
    EXPECT_EQ(g.HeuristicFactor, 30);
    EXPECT_EQ(g.StraightCost, 21);
    EXPECT_EQ(g.DiagonalCost, 29);
    EXPECT_EQ(g.Stamp, 0x2345u);
    EXPECT_EQ(g.GetCell(4, 0)->Cost, 4);
    EXPECT_EQ(g.GetCell(5, 0)->Cost, 9000);
    EXPECT_EQ(g.QueuedRequests(), f.QueuedRequests());
    EXPECT_EQ(g.GetCell(9, 2)->Occupant, 2); // the vehicle stands where it stood
    EXPECT_TRUE(CheckInvariants(g));
    g.Update();
    EXPECT_TRUE(CheckInvariants(g));
  }
}

TEST(PathFinderState, UnknownVersionsAnswerSix) {
  path_finder f;
  BuildScene(f);
  const bytes image = SaveToBytes(f);
  const layout l(image);
  const size_t at[] = {0, 8, l.Movers, l.Ring};
  for (size_t where : at) {
    bytes b = image;
    Put32(b, where, where == 0 ? 4 : 2);
    path_finder g;
    EXPECT_EQ(LoadFromBytes(g, b), RES_Version) << where;
  }
}

// Every count, index and link of a stored state, spoilt one at a time: the
// record is refused and the finder keeps what it had.
TEST(PathFinderState, CorruptRecordsAreRefusedAndChangeNothing) {
  path_finder f;
  BuildScene(f);
  const bytes image = SaveToBytes(f);
  const layout l(image);
  const path_mover *walker = f.Movers.get() + 0;
  ASSERT_GT(walker->StepCount, 6);
  const size_t w0 = l.Entry[0];
  struct spoil {
    const char *What;
    std::function<void(bytes &)> Apply;
  };
  const spoil spoils[] = {
      {"negative width", [&](bytes &b) { Put32(b, 12, -16); }},
      {"overflowing grid",
       [&](bytes &b) {
         Put32(b, 12, 0x10000);
         Put32(b, 16, 0x10000);
       }},
      {"grid larger than the file", [&](bytes &b) { Put32(b, 16, 4000); }},
      {"cell coordinates", [&](bytes &b) { Put32(b, l.Cell(3, 2), 4); }},
      {"negative cost", [&](bytes &b) { Put32(b, l.Cell(3, 2) + 8, -5); }},
      {"occupant beyond the table", [&](bytes &b) { Put32(b, l.Cell(14, 0) + 12, 8); }},
      {"occupant of a free mover", [&](bytes &b) { Put32(b, l.Cell(14, 0) + 12, 3); }},
      {"occupant standing elsewhere", [&](bytes &b) { Put32(b, l.Cell(14, 0) + 12, 2); }},
      {"occupant below -1", [&](bytes &b) { Put32(b, l.Cell(14, 0) + 12, -7); }},
      {"unmarked footprint", [&](bytes &b) { Put32(b, l.Cell(10, 3) + 12, -1); }},
      {"traffic without reservation", [&](bytes &b) { Put32(b, l.Cell(15, 0) + 16, 2); }},
      {"negative traffic", [&](bytes &b) { Put32(b, l.Cell(15, 0) + 16, -2); }},
      {"negative mover count", [&](bytes &b) { Put32(b, l.Movers + 4, -1); }},
      {"mover count beyond the file", [&](bytes &b) { Put32(b, l.Movers + 4, 1 << 19); }},
      {"negative step count", [&](bytes &b) { Put32(b, w0 + 26, -3); }},
      {"step count beyond the file", [&](bytes &b) { Put32(b, w0 + 26, 150); }},
      {"step index past the path", [&](bytes &b) { Put32(b, w0 + 22, walker->StepCount); }},
      {"negative step index", [&](bytes &b) { Put32(b, w0 + 22, -1); }},
      {"step outside the grid", [&](bytes &b) { Put32(b, w0 + 38 + 9 * 3 + 1, 16); }},
      {"step with unknown flags", [&](bytes &b) { b[w0 + 38 + 9 * 3] = '\x06'; }},
      {"free mover with a path", [&](bytes &b) { Put32(b, l.Entry[3] + 26, 1); }},
      {"next beyond the table", [&](bytes &b) { Put32(b, w0 + 30, 8); }},
      {"prev beyond the table", [&](bytes &b) { Put32(b, l.Entry[1] + 34, 99); }},
      {"two list starts", [&](bytes &b) { Put32(b, l.Entry[2] + 34, -1); }},
      {"list cycle",
       [&](bytes &b) {
         Put32(b, l.Entry[5] + 30, 0);
         Put32(b, w0 + 34, 5);
       }},
      {"links disagree", [&](bytes &b) { Put32(b, l.Entry[1] + 34, 2); }},
      {"list links a free mover", [&](bytes &b) { Put32(b, l.Entry[2] + 30, 3); }},
      {"ring size zero with ends", [&](bytes &b) { Put32(b, l.Ring + 4, 0); }},
      {"negative ring size", [&](bytes &b) { Put32(b, l.Ring + 4, -7); }},
      {"ring beyond the file", [&](bytes &b) { Put32(b, l.Ring + 4, 1 << 18); }},
      {"negative per-step count", [&](bytes &b) { Put32(b, l.Ring + 8, -1); }},
      {"head outside the ring", [&](bytes &b) { Put32(b, l.Ring + 12, 7); }},
      {"tail outside the ring", [&](bytes &b) { Put32(b, l.Ring + 16, -1); }},
      {"request of a free mover",
       [&](bytes &b) { Put32(b, l.Ring + 20 + 13 * static_cast<size_t>(f.Head), 3); }},
      {"request mover beyond the table",
       [&](bytes &b) { Put32(b, l.Ring + 20 + 13 * static_cast<size_t>(f.Head), 8); }},
      {"request goal outside the grid",
       [&](bytes &b) { Put32(b, l.Ring + 24 + 13 * static_cast<size_t>(f.Head), 16); }},
      {"unknown request type", [&](bytes &b) { b[l.Ring + 32 + 13 * static_cast<size_t>(f.Head)] = 4; }},
      {"two requests of one mover",
       [&](bytes &b) {
         const size_t next = static_cast<size_t>((f.Head + 1) % f.RingSize);
         Put32(b, l.Ring + 20 + 13 * next, Get32(b, l.Ring + 20 + 13 * static_cast<size_t>(f.Head)));
       }},
  };
  path_finder g;
  BuildScene(g);
  const bytes kept = SaveToBytes(g);
  ASSERT_EQ(kept, image);
  for (const spoil &s : spoils) {
    bytes b = image;
    s.Apply(b);
    EXPECT_EQ(LoadFromBytes(g, b), RES_Fail) << s.What;
    EXPECT_EQ(SaveToBytes(g), kept) << s.What;
  }
  // Cut anywhere: refused.
  for (size_t n = 0; n < image.size(); n += (n < 64 || image.size() - n < 64) ? 1 : 37) {
    path_finder h;
    EXPECT_EQ(LoadFromBytes(h, image.substr(0, n)), RES_Fail) << n;
  }
}

// A grid record without cells names a width or a height alone: the grid is
// empty, with no row or column of it allocated or read.
TEST(PathFinderState, GridWithoutCellsIsEmptyWhateverSizeItNames) {
  struct row {
    int Version;
    std::int32_t Width, Height;
  } rows[] = {{2, 0x7FFFFFFF, 0}, {2, 0, 0x7FFFFFFF}, {3, 0x7FFFFFFF, 0}, {3, 0, 0x7FFFFFFF}};
  for (const row &r : rows) {
    SCOPED_TRACE(testing::Message() << "version " << r.Version << ", " << r.Width << " x " << r.Height);
    path_finder f;
    f.Init(4, 4, 8, 128, 4, 2);
    bytes b;
    Append32(b, r.Version);
    for (std::int32_t v : {0, r.Width, r.Height, 10000, 24, 20, 28})
      Append32(b, v);
    if (r.Version == 2)
      Append32(b, 1);
    else
      b += std::string("\x01\x00", 2);
    ASSERT_EQ(LoadFromBytes(f, b), RES_Ok);
    EXPECT_EQ(f.Width, 0);
    EXPECT_EQ(f.Height, 0);
    EXPECT_EQ(f.GetCell(0, 0), nullptr);
    EXPECT_TRUE(CheckInvariants(f));
  }
}

TEST(PathFinderState, SmallerGridRecordDropsReservationsOffTheGrid) {
  path_finder f;
  f.Init(16, 4, 8, 128, 8, 4);
  path_mover *m = f.AllocMover();
  m->Width = m->Height = 1;
  ASSERT_TRUE(f.PlaceMover(m, 1, 1));
  ASSERT_TRUE(f.QueueRequest(m, 14, 1, SEARCH_Path));
  f.Update();
  ASSERT_EQ(m->StepCount, 14);
  bytes r;
  Append32(r, 3);
  for (std::int32_t v : {0, 8, 4, 10000, 24, 20, 28})
    Append32(r, v);
  r += std::string("\x01\x00", 2);
  r += bytes(8 * 4 * 27, '\0');
  ASSERT_EQ(LoadFromBytes(f, r), RES_Ok);
  EXPECT_EQ(f.Width, 8);
  EXPECT_EQ(f.GetCell(1, 1)->Occupant, 0);
  EXPECT_TRUE(CheckInvariants(f));
  platform::message_box_capture boxes;
  mover_step result = mover_step::Stepped;
  for (int i = 0; i < 20 && result == mover_step::Stepped; ++i)
    result = f.StepMover(m);
  EXPECT_EQ(result, mover_step::PathEnd); // the path ends where the grid does
  EXPECT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(m->X, 7);
  f.DropPath(m);
  EXPECT_TRUE(CheckInvariants(f));
}
