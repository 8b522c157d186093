/*
 * Checks the fog map: how its cells are addressed, how Reveal marks a disc, how Decay fades it and
 * how the map is written, read and copied. A cell is one byte holding a counter and the explored
 * and permanent bits; Reveal adds to it and Decay lowers the counter. The cells lie in one block
 * with a border of 7 around them, which Decay and the record include. Record tests go through
 * memory streams and spoil single fields of a good record.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "engine/result.h"
#include "tests/world/record_stream.h"
#include "world/sides/fog_map.h"

using namespace world_testing;

namespace {

// The cell under a point, the map being centred on the world's origin.
int PixelOf(const fog_map &m, int cx, bool alongX) {
  // Cells are 16 units wide and the origin lies at the middle of the map: on 64 cells, cell 32
  // gives 0 and cell 0 gives -512.
  return (cx - (alongX ? m.Width() : m.Height()) / 2) * 16;
}

// Bytes of the whole map, border included.
std::string AllBytes(const fog_map &m) {
  return std::string(reinterpret_cast<const char *>(m.Cells()), static_cast<size_t>(m.Stride() * m.Rows()));
}

int CountNonZero(const fog_map &m) {
  int n = 0;
  for (char c : AllBytes(m))
    n += c != 0;
  return n;
}

TEST(FogMap, SizesAndCellAddressing) {
  fog_map m(20, 10);
  EXPECT_EQ(m.Stride(), 20 + 2 * fog_map::FOG_Border);
  EXPECT_EQ(m.Rows(), 10 + 2 * fog_map::FOG_Border);
  EXPECT_EQ(CountNonZero(m), 0);
  EXPECT_EQ(m.GetCell(0, 0), m.Cells() + 7 * m.Stride() + 7);
  // The border shifts both coordinates by 7: row 9 + 7 = 16 and column 19 + 7 = 26.
  EXPECT_EQ(m.GetCell(19, 9), m.Cells() + 16 * m.Stride() + 26);
  EXPECT_EQ(m.GetCell(-1, 0), nullptr);
  EXPECT_EQ(m.GetCell(20, 0), nullptr);
  EXPECT_EQ(m.GetCell(0, 10), nullptr);
  EXPECT_EQ(m.GetCell(0, -1), nullptr);

  for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-3, 4}}) {
    fog_map none(w, h);
    // A size of zero or less in either direction empties the map in both, and the OR is zero only
    // if all four values are. Reveal and Decay must then do nothing, as there are no cells to
    // touch.
    EXPECT_EQ(none.Width() | none.Height() | none.Stride() | none.Rows(), 0);
    EXPECT_EQ(none.Cells(), nullptr);
    none.Reveal(0, 0, 3);
    none.Decay();
    EXPECT_EQ(none.GetCell(0, 0), nullptr);
  }
}

TEST(FogMap, RevealOfRadiusZeroIsADiscOfFiveCells) {
  fog_map m(64, 64);
  const int cx = 32, cy = 32;
  // The disc reaches 5 cells further than the radius given, so radius 0 marks cells up to 5 away.
  // The outer cells become merely explored, the inner ones visible.
  m.Reveal(PixelOf(m, cx, true), PixelOf(m, cy, false), 0);
  struct cell_case {
    int Dx, Dy;
    uint8_t Expected;
  };
  const cell_case cases[] = {
      {0, 0, FOG_Visible},
      {3, 0, FOG_Visible},
      {-3, 0, FOG_Visible},
      {0, 3, FOG_Visible},
      {0, -3, FOG_Visible},
      {4, 0, FOG_Explored},
      {-4, 0, FOG_Explored},
      {5, 0, FOG_Explored},
      {-5, 0, FOG_Explored},
      {0, 4, FOG_Explored},
      {0, 5, FOG_Explored},
      {0, -5, FOG_Explored},
      {6, 0, 0},
      {0, 6, 0},
      {-6, 0, 0},
      {5, 5, 0},
  };
  for (const cell_case &c : cases)
    EXPECT_EQ(*m.GetCell(cx + c.Dx, cy + c.Dy), c.Expected) << c.Dx << "," << c.Dy;
  // The disc is symmetric about its centre in both axes.
  for (int dy = -6; dy <= 6; ++dy)
    for (int dx = -6; dx <= 6; ++dx) {
      const uint8_t v = *m.GetCell(cx + dx, cy + dy);
      EXPECT_EQ(v, *m.GetCell(cx - dx, cy + dy));
      EXPECT_EQ(v, *m.GetCell(cx + dx, cy - dy));
      EXPECT_TRUE(v == 0 || v == FOG_Visible || v == FOG_Explored);
    }
}

TEST(FogMap, RevealKeepsPermanentBitsAndAddsToWhatIsThere) {
  fog_map m(32, 32);
  *m.GetCell(16, 16) = FOG_Permanent;
  *m.GetCell(21, 16) = FOG_Permanent | 3;
  m.Reveal(0, 0, 0);
  EXPECT_EQ(*m.GetCell(16, 16), FOG_Permanent | FOG_Visible);
  // Five cells from the centre lies on the rim: the explored bit is added, while the permanent bit
  // and the counter of 3 stay.
  EXPECT_EQ(*m.GetCell(21, 16), FOG_Permanent | FOG_Explored | 3);
}

TEST(FogMap, RevealWithTheCentreOffTheMapChangesNothing) {
  fog_map m(32, 32);
  // Just past each edge: the disc would reach well into the map.
  const std::pair<int, int> points[] = {{16 * 16, 0}, {-17 * 16, 0}, {0, 16 * 16}, {0, -17 * 16}};
  for (auto [x, y] : points) {
    m.Reveal(x, y, 10);
    EXPECT_EQ(CountNonZero(m), 0) << x << "," << y;
  }
  // The last cell inside reveals.
  m.Reveal(15 * 16, 0, 0);
  EXPECT_EQ(*m.GetCell(31, 16), FOG_Visible);
}

TEST(FogMap, RevealOfADiscWithoutExtentRevealsNothing) {
  fog_map m(32, 32);
  // With the 5 cells added, -5 is a disc of radius 0 and lower values are negative. INT_MIN must
  // stay without effect too.
  for (int r : {-5, -6, -1000, INT_MIN}) {
    m.Reveal(0, 0, r);
    EXPECT_EQ(CountNonZero(m), 0) << r;
  }
  // A disc of one cell's radius only explores: no cell is inside its rim.
  m.Reveal(0, 0, -4);
  EXPECT_EQ(*m.GetCell(16, 16), FOG_Explored);
  // Radius -4 + 5 = 1: the centre and its four neighbours.
  EXPECT_EQ(CountNonZero(m), 5);
}

TEST(FogMap, RevealOfAHugeRadiusCoversTheWholeMap) {
  fog_map m(24, 16);
  // Adding 5 to INT_MAX does not fit in an int, so the radius must not wrap to a negative one
  // here. The border is revealed along with the cells.
  m.Reveal(0, 0, INT_MAX);
  for (char c : AllBytes(m))
    ASSERT_EQ(static_cast<uint8_t>(c), FOG_Visible);
}

TEST(FogMap, DecayTakesFifteenOffEveryFadingCounter) {
  struct decay_case {
    uint8_t Before, After;
  };
  const decay_case cases[] = {
      {0, 0},
      {14, 0},
      {15, 0},
      {16, 1},
      {63, 48},
      {FOG_Explored | 20, FOG_Explored | 5},
      {FOG_Explored, FOG_Explored},
      {FOG_Permanent | 20, FOG_Permanent | 20},
      {0xFF, 0xFF},
  };
  fog_map m(8, 8);
  for (const decay_case &c : cases) {
    *m.GetCell(3, 3) = c.Before;
    m.Cells()[0] = c.Before; // the border fades too
    m.Decay();
    EXPECT_EQ(*m.GetCell(3, 3), c.After) << int(c.Before);
    EXPECT_EQ(m.Cells()[0], c.After) << int(c.Before);
  }
}

// Every byte value at every place of a machine word, against the rule
// applied byte by byte.
TEST(FogMap, DecayOfAWholeMapFollowsTheRuleForEveryByte) {
  auto rule = [](uint8_t b) -> uint8_t {
    if (b & FOG_Permanent) return b;
    const int counter = b & FOG_Counter;
    return static_cast<uint8_t>((b & FOG_Explored) | (counter < 15 ? 0 : counter - 15));
  };
  fog_map m(40, 40);
  const size_t n = static_cast<size_t>(m.Stride() * m.Rows());
  // Eight runs of 256 bytes are needed. Each run shifts the values by one, so value 5 sits at byte
  // 5 of a word in the first run and at byte 4 in the second, and over eight runs it meets all
  // eight places.
  ASSERT_GE(n, 2048u);
  for (size_t k = 0; k < n; ++k)
    m.Cells()[k] = static_cast<uint8_t>(k + k / 256);
  const std::string before = AllBytes(m);
  m.Decay();
  for (size_t k = 0; k < n; ++k)
    ASSERT_EQ(m.Cells()[k], rule(static_cast<uint8_t>(before[k]))) << k;
}

TEST(FogMap, ARevealedCellFadesAtTheFifthDecay) {
  fog_map m(16, 16);
  m.Reveal(0, 0, 2);
  // A fresh reveal holds a counter of 63, and four decays leave 3. The fifth would go below zero
  // and stops at 0; the explored bit remains.
  const uint8_t seen[] = {63, 48, 33, 18, 3, 0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(*m.GetCell(8, 8), FOG_Explored | seen[i]) << i;
    m.Decay();
  }
}

// A map with every kind of byte and a recognisable block.
fog_map Sample() {
  fog_map m(12, 9);
  m.SideId = 7;
  for (int i = 0; i < fog_map::FOG_BlockSize; ++i)
    m.Block[i] = static_cast<uint8_t>(i * 3 + 1);
  m.Reveal(0, 0, 1);
  *m.GetCell(0, 0) = 0xFF;
  // The second byte of the border, so the round trip also shows that border bytes are stored.
  m.Cells()[1] = 0x80;
  return m;
}

TEST(FogMap, RecordRoundTripAndCopies) {
  const fog_map m = Sample();
  const bytes rec = Written([&](file_stream *f) { EXPECT_EQ(m.Write(f), RES_Ok); });
  // Version, side, block, then width, height, stride and rows, then the cells: 88 + 26 * 23 = 686
  // bytes.
  EXPECT_EQ(rec.size(), 4u + 4 + 64 + 16 + static_cast<size_t>(m.Stride() * m.Rows()));
  EXPECT_EQ(Get32(rec, 0), 1u);
  fog_map back;
  ASSERT_EQ(ReadFrom(rec, [&](file_stream *f) { return back.Read(f); }), RES_Ok);
  EXPECT_EQ(back.SideId, 7);
  EXPECT_EQ(std::memcmp(back.Block, m.Block, sizeof m.Block), 0);
  EXPECT_EQ(back.Width(), 12);
  EXPECT_EQ(back.Height(), 9);
  EXPECT_EQ(AllBytes(back), AllBytes(m));

  fog_map copy;
  copy.CopyFrom(m);
  EXPECT_EQ(AllBytes(copy), AllBytes(m));
  EXPECT_EQ(copy.SideId, 7);
  // A copy has cells of its own, so changing one map leaves the other alone.
  EXPECT_NE(copy.Cells(), m.Cells());

  const fog_map empty;
  fog_map emptyBack = Sample();
  ASSERT_EQ(ReadFrom(Written([&](file_stream *f) { empty.Write(f); }),
                     [&](file_stream *f) { return emptyBack.Read(f); }),
            RES_Ok);
  // Reading an empty map over a filled one must drop the old cells.
  EXPECT_EQ(emptyBack.Cells(), nullptr);
  EXPECT_EQ(emptyBack.Width(), 0);
}

TEST(FogMap, AHalfSizeMapReadsDoubledAndCleared) {
  fog_map half(256, 256);
  half.SideId = 2;
  half.Reveal(0, 0, 30);
  bytes rec = Written([&](file_stream *f) { half.Write(f); });
  // Version 3 marks a record whose map is read at twice its size: 256 becomes 512, with a stride
  // of 512 + 14 = 526. The stored cells are not kept.
  Put32(rec, 0, 3);
  rec += "next";
  // The stored cells are passed over: the next record starts right after them.
  fog_map m;
  std::string after;
  ASSERT_EQ(ReadFrom(rec,
                     [&](file_stream *f) {
                       const int res = m.Read(f);
                       char tail[4] = {};
                       FileRead(f, tail, 4);
                       after.assign(tail, 4);
                       return res;
                     }),
            RES_Ok);
  EXPECT_EQ(after, "next");
  EXPECT_EQ(m.SideId, 2);
  EXPECT_EQ(m.Width(), 512);
  EXPECT_EQ(m.Height(), 512);
  EXPECT_EQ(m.Stride(), 526);
  EXPECT_EQ(m.Rows(), 526);
  EXPECT_EQ(CountNonZero(m), 0);
}

TEST(FogMap, ReadRefusesBadRecordsAndKeepsTheMap) {
  const bytes good = Written([&](file_stream *f) { Sample().Write(f); });
  constexpr size_t W = 4 + 4 + 64; // offset of the width
  struct spoil {
    const char *What;
    int32_t Width, Height, Stride, Rows;
  };
  // The good record has stride 12 + 14 = 26 and rows 9 + 14 = 23. Some rows keep that relation and
  // are wrong otherwise, such as -12 with stride 2. In the wrapping row 65536 * 65536 is 0 in 32
  // bits, so the size has to be worked out in a wider type.
  const spoil spoils[] = {
      {"stride not width + 14", 12, 9, 25, 23},
      {"rows not height + 14", 12, 9, 26, 22},
      {"stride of a smaller map", 12, 9, 20, 23},
      {"negative width", -12, 9, 2, 23},
      {"zero width with cells", 0, 9, 14, 23},
      {"width beyond the limit", 1 << 20, 9, (1 << 20) + 14, 23},
      {"stride x rows wraps 32 bits", 65522, 65522, 65536, 65536},
      {"cells beyond the stream", 4000, 4000, 4014, 4014},
  };
  for (const spoil &s : spoils) {
    bytes rec = good;
    Put32(rec, W, static_cast<uint32_t>(s.Width));
    Put32(rec, W + 4, static_cast<uint32_t>(s.Height));
    Put32(rec, W + 8, static_cast<uint32_t>(s.Stride));
    Put32(rec, W + 12, static_cast<uint32_t>(s.Rows));
    fog_map m(3, 3);
    m.SideId = 9;
    EXPECT_EQ(ReadFrom(rec, [&](file_stream *f) { return m.Read(f); }), RES_Fail) << s.What;
    // A refused record leaves the map as it was, so nothing may be assigned before the checks have
    // passed.
    EXPECT_EQ(m.SideId, 9) << s.What;
    EXPECT_EQ(m.Width(), 3) << s.What;
  }

  bytes other = good;
  Put32(other, 0, 2);
  fog_map m;
  EXPECT_EQ(ReadFrom(other, [&](file_stream *f) { return m.Read(f); }), RES_Version);

  // Cuts the record at every length from 0 to one byte short, so the stream ends once inside each
  // field and at each cell.
  for (size_t n = 0; n < good.size(); ++n) {
    fog_map cut(3, 3);
    ASSERT_EQ(ReadFrom(good.substr(0, n), [&](file_stream *f) { return cut.Read(f); }), RES_Fail) << n;
    ASSERT_EQ(cut.Width(), 3);
  }
}

} // namespace
