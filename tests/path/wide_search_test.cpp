#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/files/file_stream.h"
#include "engine/little_endian.h"
#include "engine/result.h"
#include "path/path_finder.h"
#include "tests/path/path_invariants.h"

using path_testing::CheckInvariants;

namespace {

using bytes = std::string;

bytes Saved(path_finder &f) {
  file_stream *s = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  EXPECT_EQ(f.Save(s), RES_Ok);
  bytes out(FileSize(s), '\0');
  FileSeek(s, 0);
  if (!out.empty()) FileRead(s, out.data(), static_cast<unsigned>(out.size()));
  FileClose(s);
  return out;
}

int Load(path_finder &f, const bytes &data) {
  file_stream *s = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  if (!data.empty()) FileWrite(s, data.data(), static_cast<unsigned>(data.size()));
  FileSeek(s, 0);
  const int res = f.Load(s);
  FileClose(s);
  return res;
}

// A winding corridor 2 cells wide on 24 x 24 cells: walls across every
// third row, open at alternate ends. A first try may take 32 cells, the
// wide search 20 a step. One mover at the top left, sent to the bottom.
struct winding {
  explicit winding(path_finder &f) : F(f) {
    f.Init(24, 24, 8, 128, 8, 4);
    for (int y = 2; y < 24; y += 3)
      for (int x = 0; x < 24; ++x)
        if ((y / 3) % 2 ? x > 1 : x < 22) f.GetCell(x, y)->Cost = f.BlockedCost;
    f.FirstTryLimit = 32;
    f.WideBudget = 20;
    Mover = f.AllocMover();
    Mover->Width = Mover->Height = 1;
    f.PlaceMover(Mover, 0, 0);
  }
  path_finder &F;
  path_mover *Mover;
};

// The wide search's record at the end of a saved state (nothing queued, a
// search under way).
bytes WideRecord(const bytes &image, const path_finder &f) {
  size_t reached = 0;
  for (long i = 0; i < f.Wide.Cells; ++i)
    reached += f.Wide.Nodes[i].Stamp == f.Wide.Stamp;
  return image.substr(image.size() - (12 + 13 + 20 + reached * 28));
}

std::vector<std::pair<int, int>> Steps(const path_mover &m) {
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < m.StepCount; ++i)
    out.push_back({m.Path[i].X, m.Path[i].Y});
  return out;
}

} // namespace

// The first try runs out of work: the mover waits without a path while the
// wide search goes on step after step, and then walks the same path as one
// search without bounds finds. Saved halfway and read again, the search
// goes on to the same end and the same state.
TEST(WideSearch, AFailedFirstTryGoesOnOverStepsAndSurvivesASave) {
  path_finder plain;
  winding p(plain);
  std::unique_ptr<path_step[]> whole;
  const int n =
      plain.FindPath(plain.GetCell(0, 0), plain.GetCell(0, 23), &whole, 1, 1, plain.MoverIndex(p.Mover));
  ASSERT_GT(n, 40);
  ASSERT_EQ(whole[n - 1].X, 0);
  ASSERT_EQ(whole[n - 1].Y, 23);

  path_finder f;
  winding w(f);
  ASSERT_TRUE(f.QueueRequest(w.Mover, 0, 23, SEARCH_Path));
  f.Update();
  EXPECT_EQ(w.Mover->Path, nullptr);
  EXPECT_TRUE(w.Mover->Flags & MOVER_NoPath);
  EXPECT_TRUE(f.HasRequest(w.Mover));
  EXPECT_EQ(f.WideRequests(), 1);
  f.Update();
  const bytes halfway = Saved(f);
  ASSERT_EQ(GetI32(halfway.data()), 5);
  path_finder again;
  winding a(again);
  ASSERT_EQ(Load(again, halfway), RES_Ok);
  EXPECT_TRUE(WideRecord(Saved(again), again) == WideRecord(halfway, f));
  int steps = 2;
  for (; !w.Mover->Path && steps < 100; ++steps) {
    f.Update();
    again.Update();
  }
  EXPECT_GT(steps, 4); // spread over steps
  std::vector<std::pair<int, int>> expected;
  for (int i = 0; i < n; ++i)
    expected.push_back({whole[i].X, whole[i].Y});
  EXPECT_EQ(Steps(*w.Mover), expected);
  EXPECT_EQ(Steps(*again.MoverAt(f.MoverIndex(w.Mover))), expected);
  EXPECT_FALSE(f.HasRequest(w.Mover));
  EXPECT_EQ(GetI32(Saved(f).data()), 1); // nothing left for the wide search
  EXPECT_TRUE(CheckInvariants(f));
  EXPECT_TRUE(CheckInvariants(again));
}

// A new request of the mover, or the mover freed, ends its wide search.
TEST(WideSearch, ANewRequestOrAFreedMoverEndsTheWideSearch) {
  for (bool freed : {false, true}) {
    path_finder f;
    winding w(f);
    ASSERT_TRUE(f.QueueRequest(w.Mover, 0, 23, SEARCH_Path));
    f.Update();
    ASSERT_EQ(f.WideRequests(), 1);
    if (freed)
      f.FreeMover(w.Mover);
    else
      f.QueueRequest(w.Mover, 1, 1, SEARCH_Path);
    EXPECT_EQ(f.WideRequests(), 0);
    for (int i = 0; i < 10; ++i)
      f.Update();
    if (!freed) {
      EXPECT_EQ(Steps(*w.Mover), (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}}));
    }
    EXPECT_TRUE(CheckInvariants(f));
  }
}

// A saved wide search spoilt: refused, and the finder keeps what it had.
TEST(WideSearch, ASpoiltWideSearchRecordIsRefused) {
  path_finder f;
  winding w(f);
  f.QueueRequest(w.Mover, 0, 23, SEARCH_Path);
  f.Update();
  f.Update();
  const bytes image = Saved(f);
  const int reached = int((WideRecord(image, f).size() - 45) / 28);
  ASSERT_GT(reached, 2);
  // Version, no queue, running, the request, five counts, then the cells.
  const size_t wide = image.size() - WideRecord(image, f).size();
  const size_t cells = wide + 12 + 13 + 20;
  const struct {
    const char *What;
    size_t At;
    std::int32_t Value;
    int Result;
  } spoils[] = {
      {"wide record version", wide, 2, RES_Version},
      {"queue longer than the movers", wide + 4, 99, RES_Fail},
      {"searching for a mover not in use", wide + 12, 3, RES_Fail},
      {"stamp 0", wide + 12 + 13 + 8, 0, RES_Fail},
      {"open list larger than the cells reached", wide + 12 + 13 + 12, reached + 1, RES_Fail},
      {"a cell off the grid", cells, 24 * 24, RES_Fail},
      {"a parent off the grid", cells + 20, -2, RES_Fail},
      {"an open-list index beyond the list", cells + 24, 1 << 20, RES_Fail},
  };
  path_finder g;
  winding keep(g);
  const bytes before = Saved(g);
  for (const auto &s : spoils) {
    SCOPED_TRACE(s.What);
    bytes b = image;
    PutI32(b.data() + s.At, s.Value);
    EXPECT_EQ(Load(g, b), s.Result);
    EXPECT_TRUE(Saved(g) == before);
  }
  EXPECT_EQ(Load(g, image.substr(0, image.size() - 3)), RES_Fail);
  EXPECT_TRUE(Saved(g) == before);
  EXPECT_EQ(Load(g, image), RES_Ok);
}
