#include "graphics/text/font.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

#include "engine/result.h"
#include "graphics/display_format.h"
#include "tests/graphics/effects/effect_test_support.h"
#include "tests/graphics/load_stand_ins.h"
#include "tests/graphics/memory_stream.h"
#include "tests/testing/temp_dir.h"

using namespace effect_support;
using sprite_fixtures::BytesWritten;
using sprite_fixtures::StreamOf;
using testing_support::scoped_cwd;
using testing_support::temp_dir;

namespace {

const uint16_t FONT_Separator = 0xF81F, FONT_Background = 0x0841, FONT_Ink = 0xFFE0;

// A font image of cols x rows cells of cw x ch pixels: separator lines at
// column 0, row 0 and after every cell; ink(cell, x, y) marks ink pixels
// (cell coordinates). extraW/extraH widen the image beyond its last line.
std::unique_ptr<sprite> GridImage(int cols, int rows, int cw, int ch, std::function<bool(int, int, int)> ink,
                                  int extraW = 0, int extraH = 0) {
  // Each cell brings the separator after it, and the extra 1 is the line at column 0 or row 0: two
  // columns of 8 pixels give 2 * 9 + 1 = 19.
  const int W = cols * (cw + 1) + 1 + extraW, H = rows * (ch + 1) + 1 + extraH;
  auto s = std::make_unique<sprite>();
  s->Init("", W, H, 0, 0, SPR_FormatKeyed, 0, true);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      uint16_t c = FONT_Background;
      // The upper bound keeps new lines from starting in the extra strip. Dividing by the size
      // plus 1 also lets a cell size of 0 pass without a division by zero.
      bool lineX = x % (cw + 1) == 0 && x <= cols * (cw + 1),
           lineY = y % (ch + 1) == 0 && y <= rows * (ch + 1);
      if (lineX || lineY) {
        c = FONT_Separator;
      } else {
        // Taking off the leading line first makes the division land on the cell: with cells 8
        // wide, x = 12 gives column 11 / 9 = 1 and inner x 11 % 9 = 2.
        int cx = (x - 1) / (cw + 1), cy = (y - 1) / (ch + 1);
        if (cx < cols && cy < rows && ink(cy * cols + cx, (x - 1) % (cw + 1), (y - 1) % (ch + 1)))
          c = FONT_Ink;
      }
      std::memcpy(s->Data.get() + (static_cast<std::size_t>(y) * W + x) * 2, &c, 2);
    }
  return s;
}

// A glyph drawn on a background of 0x1234 (its own size).
std::vector<uint16_t> Picture(const sprite &g) {
  return Drawn(g, g.Width, g.Height);
}

} // namespace

// SrcX and SrcY tell where the trimmed glyph starts in the image, separators included. Cell 0
// begins at column 1 and its ink at inner column 3, so SrcX is 4 and the width 5 - 3 + 1 = 3. Rows
// are not trimmed, so SrcY is the cell's top row, 1 or 12.
TEST(FontGlyphs, CellsRowByRowWithInkTrimmingAndBlankCells) {
  // Cell 0: ink in columns 3..5 (rows 2 and 7 only); cell 1: full width;
  // cell 2: blank; cell 3: one column, and a separator-coloured pixel as ink.
  auto image = GridImage(2, 2, 8, 10, [](int cell, int x, int y) {
    switch (cell) {
    case 0:
      return (x >= 3 && x <= 5) && (y == 2 || y == 7);
    case 1:
      return y == 4;
    case 3:
      return x == 7 && y == 9;
    default:
      return false;
    }
  });
  ASSERT_EQ(image->Width, 19);
  ASSERT_EQ(image->Height, 23);
  uint16_t sepInside = FONT_Separator;
  // Row 12 + 5 and column 10 + 2 are inner pixel (2, 5) of cell 3. Inside a cell the separator
  // colour counts as ink, so the ink runs from inner column 2 to 7: 6 wide, starting at image
  // column 12.
  std::memcpy(image->Data.get() + (static_cast<std::size_t>(12 + 5) * 19 + 10 + 2) * 2, &sepInside, 2);

  font f;
  ASSERT_EQ(f.BuildGlyphs(*image), RES_Ok);
  ASSERT_EQ(f.Glyphs.Count(), 4u);
  struct want {
    int w, srcX, srcY;
  } wants[] = {{3, 4, 1}, {8, 10, 1}, {2, 1, 12}, {6, 12, 12}};
  for (int i = 0; i < 4; ++i) {
    const sprite &g = f.Glyphs[i];
    EXPECT_EQ(g.Width, wants[i].w) << i;
    EXPECT_EQ(g.Height, 10) << i;
    EXPECT_EQ(g.SrcX, wants[i].srcX) << i;
    EXPECT_EQ(g.SrcY, wants[i].srcY) << i;
    EXPECT_EQ(g.Format(), SPR_FormatRle) << i;
    EXPECT_EQ(g.KeyColor(), FONT_Background) << i;
  }
  // The background became transparent; top and bottom rows stay.
  auto p = Picture(f.Glyphs[0]);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(p[y * 3 + x], (y == 2 || y == 7) ? FONT_Ink : 0x1234) << x << "," << y;
  EXPECT_EQ(Picture(f.Glyphs[2]), std::vector<uint16_t>(20, 0x1234));
  f.UpdateMetrics();
  EXPECT_EQ(f.MaxWidth, 8);
  EXPECT_EQ(f.MaxHeight, 10);
}

// The image is 19 x 17, leaving 3 columns where a cell needs 4 and 4 rows where it needs 5. A
// glyph made from such a rest would shift the positions that tie glyphs to codes.
TEST(FontGlyphs, CellsCutOffByTheEdgeArePassedOver) {
  auto ink = [](int, int x, int) { return x == 2; };
  // 3 whole cells across and a partial fourth; 2 whole rows and a partial third.
  auto image = GridImage(3, 2, 4, 5, ink, 3, 4);
  font f;
  ASSERT_EQ(f.BuildGlyphs(*image), RES_Ok);
  EXPECT_EQ(f.Glyphs.Count(), 6u);
  for (const sprite &g : f.Glyphs.Sprites) {
    EXPECT_EQ(g.Width, 1);
    EXPECT_EQ(g.Height, 5);
  }
}

// Each image lacks something BuildGlyphs needs: room for a first cell, a separator that ends it
// along row 1 or down column 1, a cell of at least one pixel, or keyed pixels it can read. A
// refusal has to leave the new font without glyphs.
TEST(FontGlyphs, ImagesWithoutAGridAreRefused) {
  auto ink = [](int, int, int) { return true; };
  struct row {
    const char *name;
    std::function<std::unique_ptr<sprite>()> make;
  } rows[] = {
      {"1 x 1", [] { return GridImage(0, 0, 0, 0, [](int, int, int) { return false; }); }},
      {"2 x 1",
       [] {
         auto s = std::make_unique<sprite>();
         s->Init("", 2, 1, 0, 0, SPR_FormatKeyed, 0, true);
         return s;
       }},
      {"1 x 9",
       [] {
         auto s = std::make_unique<sprite>();
         s->Init("", 1, 9, 0, 0, SPR_FormatKeyed, 0, true);
         return s;
       }},
      {"no separator along row 1",
       [&] {
         auto s = GridImage(1, 1, 4, 4, ink);
         for (int x = 0; x < s->Width; ++x)
           std::memcpy(s->Data.get() + (s->Width + x) * 2, &FONT_Background, 2);
         return s;
       }},
      {"no separator down column 1",
       [&] {
         auto s = GridImage(1, 1, 4, 4, ink);
         for (int y = 1; y < s->Height; ++y)
           std::memcpy(s->Data.get() + (y * s->Width + 1) * 2, &FONT_Background, 2);
         return s;
       }},
      {"cells of no size",
       [&] {
         auto s = GridImage(1, 1, 4, 4, ink);
         // This is pixel (1, 1), the first of the first cell. As a separator it ends the cell
         // before it begins.
         std::memcpy(s->Data.get() + (s->Width + 1) * 2, &FONT_Separator, 2);
         return s;
       }},
      {"run-length image",
       [&] {
         auto s = GridImage(1, 1, 4, 4, ink);
         s->Convert(SPR_FormatRle);
         return s;
       }},
      {"pixels missing",
       [&] {
         auto s = GridImage(1, 1, 4, 4, ink);
         s->FreeBitData();
         return s;
       }},
  };
  for (const row &r : rows) {
    auto image = r.make();
    font f;
    EXPECT_EQ(f.BuildGlyphs(*image), RES_Fail) << r.name;
    EXPECT_EQ(f.Glyphs.Count(), 0u) << r.name;
  }
}

TEST(FontGlyphs, LoadGlyphImageThroughTheImageLoader) {
  std::unique_ptr<sprite> grid = GridImage(2, 1, 6, 7, [](int, int x, int) { return x == 2 || x == 3; });
  served_images images([&](const char *name) {
    return std::string(name) == "font.tga" ? std::make_unique<sprite>(*grid) : nullptr;
  });
  font f;
  EXPECT_EQ(f.LoadGlyphImage("font.tga", nullptr, nullptr), RES_Fail) << "no loader, no image";
  EXPECT_EQ(f.LoadGlyphImage("font.tga", nullptr, &images), RES_Ok);
  EXPECT_EQ(f.Glyphs.Count(), 2u);
  EXPECT_EQ(f.MaxWidth, 2);
  EXPECT_EQ(f.MaxHeight, 7);
  EXPECT_EQ(f.LoadGlyphImage("missing.tga", nullptr, &images), RES_Fail);
}

// ---------------------------------------------------------------- character maps

TEST(FontCharMap, CodesInFileOrder) {
  // The mark is a separate literal because a hex escape swallows all hex digits after it, and the
  // 0 of 0x41 would be one of them. Without a mark, dropping the first unit of 0x41 leaves x41,
  // which has no 0x in front and gives no code.
  struct row {
    const char16_t *text;
    std::vector<uint16_t> codes;
  } rows[] = {
      {u"\xFEFF"
       u"0x41 0x42 // 0x43",
       {0x41, 0x42}},
      {u"\xFEFF"
       u"0x0041\r\n0X61\n0x7a",
       {0x41, 0x61, 0x7A}},
      {u"\xFEFF"
       u"0x\n0x44",
       {0x44}}, // "0x" at the end of a line gives nothing
      {u"\xFEFF"
       u"0x4g1 0x12345",
       {0x41, 0x2345}}, // other characters ignored; the low 16 bits
      {u"\xFEFF"
       u"  // only a comment\r\n",
       {}},
      {u"0x41", {}}, // the first unit is taken for the byte order mark
      {u"\xFEFF", {}},
      {u"", {}},
  };
  for (const row &r : rows) {
    font f;
    std::size_t n = std::char_traits<char16_t>::length(r.text);
    f.ParseCharMap(r.text, n);
    EXPECT_EQ(std::vector<uint16_t>(f.Codes.begin(), f.Codes.end()), r.codes);
  }
}

TEST(FontCharMap, FilesOfAnySize) {
  temp_dir dir;
  scoped_cwd cwd(dir.Path());
  auto utf16 = [](const std::u16string &s) {
    std::string out;
    for (char16_t c : s)
      out += char(c & 0xFF), out += char(c >> 8);
    return out;
  };
  ASSERT_TRUE(testing_support::WriteFileBytes(dir.File("map.txt"), utf16(u"\xFEFF"
                                                                         u"0x41 0x42\r\n0x3F")));
  ASSERT_TRUE(testing_support::WriteFileBytes(dir.File("empty.txt"), ""));
  ASSERT_TRUE(testing_support::WriteFileBytes(dir.File("one.txt"), "\xFF"));
  ASSERT_TRUE(testing_support::WriteFileBytes(dir.File("bom.txt"), "\xFF\xFE"));
  ASSERT_TRUE(testing_support::WriteFileBytes(dir.File("odd.txt"), utf16(u"\xFEFF"
                                                                         u"0x41") +
                                                                       "0"));
  // Half a unit is no error: a single byte gives no codes, and the odd byte after 0x41 is dropped.
  // The last code in map.txt ends with the file, not with a line break, and still counts.
  struct row {
    const char *name;
    int result;
    std::size_t codes;
  } rows[] = {{"map.txt", 0, 3}, {"empty.txt", 0, 0}, {"one.txt", 0, 0},
              {"bom.txt", 0, 0}, {"odd.txt", 0, 1},   {"missing.txt", 5, 0}};
  for (const row &r : rows) {
    font f;
    EXPECT_EQ(f.LoadCharMap(r.name, nullptr), r.result) << r.name;
    EXPECT_EQ(f.Codes.Size(), r.codes) << r.name;
  }
}

// ---------------------------------------------------------------- glyph lookup

namespace {

// A font of n one-pixel-high glyphs, glyph i being i + 1 pixels wide, with
// the codes given.
font NumberedFont(int n, std::initializer_list<uint16_t> codes) {
  font f;
  for (int i = 0; i < n; ++i) {
    sprite g;
    g.Init("", i + 1, 1, 0, 0, SPR_FormatKeyed, 0, true);
    f.Glyphs.Sprites.PushBack(g);
  }
  for (uint16_t c : codes)
    f.Codes.PushBack(c);
  return f;
}

// The position is the distance from this font's first glyph, so it has meaning just for a pointer
// into f's own glyphs. The check of the copied font relies on that.
int GlyphIndex(font &f, char16_t c) {
  sprite *g = f.FindGlyph(c);
  return g ? static_cast<int>(g - &f.Glyphs[0]) : -1;
}

} // namespace

// The order is: the first equal code that has a glyph, then the glyph left over after the last
// code, then the glyph of '?'. With 10 glyphs and 9 codes 'Z' gets glyph 9; with 9 of each nothing
// is left over and it gets '?', glyph 7. If all three fail the answer is null.
TEST(FontFindGlyph, MapThenUncodedGlyphThenQuestionMark) {
  const std::initializer_list<uint16_t> nine = {'a', 'b', 'c', 'd', 'e', 'f', 'g', '?', 'b'};
  font ten = NumberedFont(10, nine);
  EXPECT_EQ(GlyphIndex(ten, 'c'), 2);
  EXPECT_EQ(GlyphIndex(ten, 'b'), 1) << "the first code counts";
  EXPECT_EQ(GlyphIndex(ten, 'Z'), 9) << "the glyph without a code";
  font same = NumberedFont(9, nine);
  EXPECT_EQ(GlyphIndex(same, 'Z'), 7) << "the question mark";
  EXPECT_EQ(GlyphIndex(same, '?'), 7);
  font noQuestion = NumberedFont(3, {'a', 'b', 'c'});
  EXPECT_EQ(GlyphIndex(noQuestion, 'Z'), -1);
  EXPECT_EQ(GlyphIndex(noQuestion, '?'), -1);
  font moreCodes = NumberedFont(2, {'a', '?', 'x'});
  EXPECT_EQ(GlyphIndex(moreCodes, 'x'), 1) << "a code beyond the glyphs falls back to '?'";
  font empty;
  EXPECT_EQ(empty.FindGlyph('a'), nullptr);
}

// The lookups between the changes are needed: they let the font build whatever index it keeps,
// which must not outlive the codes it came from.
TEST(FontFindGlyph, FollowsTheCodesWhenTheyChange) {
  // Cyrillic a (indexed) and the numero sign (beyond the index).
  font f = NumberedFont(3, {0x430, 0x2116, 'a'});
  EXPECT_EQ(GlyphIndex(f, 0x430), 0);
  EXPECT_EQ(GlyphIndex(f, 0x2116), 1);
  EXPECT_EQ(GlyphIndex(f, 'a'), 2);
  EXPECT_EQ(GlyphIndex(f, 'b'), -1);
  f.Codes.PushBack('b');
  f.Glyphs.Sprites.PushBack(f.Glyphs[0]);
  EXPECT_EQ(GlyphIndex(f, 'b'), 3) << "a code added later";
  // A read that puts as many other codes in their place.
  font other = NumberedFont(4, {'b', 'a', 0x2116, 0x430});
  // Both fonts hold 4 codes here, so comparing counts would not reveal the change. 'a' has to move
  // from position 2 to 1.
  auto bytes = BytesWritten([&](file_stream *s) { EXPECT_EQ(other.Write(s), RES_Ok); });
  file_stream *s = StreamOf(bytes);
  ASSERT_EQ(f.Read(s), RES_Ok);
  FileClose(s);
  EXPECT_EQ(GlyphIndex(f, 'a'), 1);
  EXPECT_EQ(GlyphIndex(f, 0x430), 3);
  font copy = f;
  EXPECT_EQ(GlyphIndex(copy, 'b'), 0) << "a copy looks up in its own glyphs";
}

// ---------------------------------------------------------------- compiled fonts

TEST(FontRecord, RoundTripAndDamagedFiles) {
  auto image = GridImage(3, 1, 5, 6, [](int cell, int x, int y) { return x <= cell && y > 1; });
  font f;
  ASSERT_EQ(f.BuildGlyphs(*image), RES_Ok);
  for (uint16_t c : {0x41, 0x42, 0x3F})
    f.Codes.PushBack(c);
  f.Spacing = 2;
  f.LineHeight = 9;
  auto bytes = BytesWritten([&](file_stream *s) { EXPECT_EQ(f.Write(s), RES_Ok); });
  // The count takes bytes 12 to 15 and the codes start at 16 with 2 bytes each, so three codes end
  // at 22 and the glyphs follow.
  ASSERT_GT(bytes.size(), 22u);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[12], 3) << "the code count";
  EXPECT_EQ(bytes[16] | bytes[17] << 8, 0x41);

  font back;
  file_stream *s = StreamOf(bytes);
  ASSERT_EQ(back.Read(s), RES_Ok);
  FileClose(s);
  EXPECT_EQ(back.Spacing, 2);
  EXPECT_EQ(back.LineHeight, 9);
  EXPECT_EQ(std::vector<uint16_t>(back.Codes.begin(), back.Codes.end()),
            (std::vector<uint16_t>{0x41, 0x42, 0x3F}));
  ASSERT_EQ(back.Glyphs.Count(), 3u);
  EXPECT_EQ(back.MaxWidth, 3);
  EXPECT_EQ(back.MaxHeight, 6);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Picture(back.Glyphs[i]), Picture(f.Glyphs[i])) << i;

  // Lengths up to 40 are tried one by one, then in steps of 7, and no shortened record may be
  // accepted. The code 7 put in beforehand shows that Read drops the old content; under 4 bytes,
  // where the version is incomplete, that is not asked for.
  for (std::size_t n = 0; n < bytes.size(); n += (n < 40 ? 1 : 7)) {
    font cut;
    cut.Codes.PushBack(7);
    file_stream *c = StreamOf({bytes.begin(), bytes.begin() + static_cast<long>(n)});
    EXPECT_EQ(cut.Read(c), RES_Fail) << n;
    FileClose(c);
    if (n >= 4) {
      EXPECT_EQ(cut.Glyphs.Count(), 0u) << n;
      EXPECT_EQ(cut.Codes.Size(), 0u) << n;
    }
  }
  auto other = bytes;
  other[0] = 2;
  font wrong;
  s = StreamOf(other);
  EXPECT_EQ(wrong.Read(s), RES_Version);
  FileClose(s);
  auto huge = bytes;
  // This is the top byte of the count, which becomes 0x7F000003.
  huge[15] = 0x7F; // a code count no file can hold
  s = StreamOf(huge);
  EXPECT_EQ(wrong.Read(s), RES_Fail);
  FileClose(s);
}

TEST(FontRecord, SaveAndLoadFiles) {
  temp_dir dir;
  scoped_cwd cwd(dir.Path());
  font f;
  auto image = GridImage(2, 1, 4, 4, [](int, int x, int) { return x == 1; });
  ASSERT_EQ(f.BuildGlyphs(*image), RES_Ok);
  f.Codes.PushBack('A');
  ASSERT_EQ(f.SaveFile("font.fnt", nullptr), RES_Ok);
  font back;
  ASSERT_EQ(back.LoadFile("font.fnt", nullptr), RES_Ok);
  EXPECT_EQ(back.Glyphs.Count(), 2u);
  EXPECT_EQ(back.LoadFile("missing.fnt", nullptr), RES_NoFile);
  // The length is passed because the bytes contain zeros, at which a C string would end. The file
  // stops one byte after the version.
  ASSERT_TRUE(testing_support::WriteFileBytes(dir.File("short.fnt"), std::string("\x01\0\0\0\x02", 5)));
  EXPECT_EQ(back.LoadFile("short.fnt", nullptr), RES_Fail);
}

// ID 3 is in the list twice, and the first has to be found. Comparing addresses tells the two
// equal entries apart.
TEST(FontList, Find) {
  font_list fonts;
  font a, b;
  a.ID = 3, b.ID = 5;
  fonts.PushBack(a);
  fonts.PushBack(b);
  fonts.PushBack(a);
  EXPECT_EQ(fonts.Find(5)->ID, 5);
  EXPECT_EQ(fonts.Find(3), &*fonts.Begin());
  EXPECT_EQ(fonts.Find(4), nullptr);
}

TEST(FontRecord, DamagedBytesAreReadSafely) {
  auto image = GridImage(3, 2, 5, 6, [](int cell, int x, int y) { return x <= cell % 4 && y > 1; });
  font f;
  ASSERT_EQ(f.BuildGlyphs(*image), RES_Ok);
  for (uint16_t c : {0x41, 0x42, 0x3F})
    f.Codes.PushBack(c);
  const auto bytes = BytesWritten([&](file_stream *s) { f.Write(s); });
  std::mt19937 rng(11);
  for (int round = 0; round < 300; ++round) {
    auto damaged = bytes;
    // One to three bytes are overwritten. A byte may be hit twice or get its old value back, and a
    // changed pixel or code can still form a valid record, so RES_Ok is allowed too.
    for (int k = 1 + static_cast<int>(rng() % 3); k-- > 0;)
      damaged[rng() % damaged.size()] = static_cast<uint8_t>(rng());
    font back;
    file_stream *s = StreamOf(damaged);
    int r = back.Read(s);
    FileClose(s);
    EXPECT_TRUE(r == RES_Ok || r == RES_Version || r == RES_Fail) << r;
    // Whatever was read can be looked up, measured and drawn.
    for (char16_t c : {u'A', u'?', u'Z'})
      if (const sprite *g = back.FindGlyph(c)) Drawn(*g, 8, 8);
  }
}
