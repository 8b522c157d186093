/*
 * Fixes the byte layout of the two sprite records, the description and the pixel bits, and how the
 * reader treats damaged ones. Helper functions assemble records field by field, so a test can
 * state a wrong size, version or run and feed it through a memory stream. Records are also written
 * by a sprite and read back, both into a sprite already described and into an empty one. The last
 * tests leave the records and check Version stamps, Crop and IsOpaque.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "engine/files/file_stream.h"
#include "engine/result.h"
#include "graphics/display_format.h"
#include "graphics/sprites/run_length.h"
#include "graphics/sprites/sprite.h"
#include "sprite_fixtures.h"
#include "tests/graphics/memory_stream.h"
#include "tests/testing/temp_dir.h"

using namespace sprite_fixtures;

namespace {

// The name goes in as given, without padding or terminator, so the caller chooses the field size
// and with it the record length: 28 bytes plus the name, which is 156 for a 128-byte field and 92
// for a 64-byte one.
std::vector<uint8_t> Desc(uint32_t version, int32_t srcX, int32_t srcY, int32_t w, int32_t h,
                          const std::vector<uint8_t> &name, uint8_t r, uint8_t g, uint8_t b, uint8_t flags,
                          int32_t frame) {
  std::vector<uint8_t> v;
  Put32(v, version);
  Put32(v, uint32_t(srcX));
  Put32(v, uint32_t(srcY));
  Put32(v, uint32_t(w));
  Put32(v, uint32_t(h));
  v.insert(v.end(), name.begin(), name.end());
  v.insert(v.end(), {r, g, b, flags});
  Put32(v, uint32_t(frame));
  return v;
}

// Copies the text with its terminator when that fits and leaves the fill value behind it. A fill
// such as 'z' shows that the reader stops at the terminator and does not need zero padding.
std::vector<uint8_t> Field(const char *text, size_t size, uint8_t fill = 0) {
  std::vector<uint8_t> f(size, fill);
  std::memcpy(f.data(), text, std::min(size, std::strlen(text) + 1));
  return f;
}

// The size field is passed separately from the data so that the two can disagree. The header takes
// 17 bytes: three 32-bit values, the flags byte and the 32-bit size.
std::vector<uint8_t> Bits(uint32_t bpp, int32_t w, int32_t h, uint8_t flags, uint32_t size,
                          const std::vector<uint8_t> &data) {
  std::vector<uint8_t> v;
  Put32(v, bpp);
  Put32(v, uint32_t(w));
  Put32(v, uint32_t(h));
  v.push_back(flags);
  Put32(v, size);
  v.insert(v.end(), data.begin(), data.end());
  return v;
}

// The stream is closed before the result is returned, so a failed read does not leave it open.
int ReadDescFrom(sprite &s, const std::vector<uint8_t> &bytes) {
  file_stream *f = StreamOf(bytes);
  int r = s.ReadDesc(f);
  FileClose(f);
  return r;
}

int ReadBitsFrom(sprite &s, const std::vector<uint8_t> &bytes) {
  file_stream *f = StreamOf(bytes);
  int r = s.ReadBits(f);
  FileClose(f);
  return r;
}

// Uses GetDataSize and not DataCapacity, which keeps the comparison to the bytes that belong to
// the picture.
std::vector<uint8_t> Block(const sprite &s) {
  return {s.Data.get(), s.Data.get() + s.GetDataSize()};
}

} // namespace

TEST(SpriteDesc, WritesVersionThreeByteForByte) {
  sprite s;
  // The packed key has red in its low byte, so 0x030201 is written as 1, 2, 3. Format 3 together
  // with SPR_KeyFromPixel gives the flags byte 7.
  s.Init("units\\a.bmp", 4, 5, -2, 3, SPR_FormatRle | SPR_KeyFromPixel, 0x030201, false);
  s.FileName[100] = 'x'; // the field is written as held
  s.FrameIndex = 7;
  std::vector<uint8_t> name = Field("units\\a.bmp", 128);
  name[100] = 'x';
  EXPECT_EQ(BytesWritten([&](file_stream *f) { EXPECT_EQ(s.WriteDesc(f), RES_Ok); }),
            Desc(3, -2, 3, 4, 5, name, 1, 2, 3, 7, 7));
}

TEST(SpriteDesc, ReadsEachVersion) {
  struct row {
    const char *what;
    std::vector<uint8_t> bytes;
    const char *name;
  } rows[] = {
      {"v3", Desc(3, -1, 2, 30, 40, Field("a\\b.tga", 128, 'z'), 9, 8, 7, 10, 3), "a\\b.tga"},
      {"v2", Desc(2, -1, 2, 30, 40, Field("c.bmp", 64), 9, 8, 7, 10, 3), "c.bmp"},
      {"v3 unterminated", Desc(3, -1, 2, 30, 40, std::vector<uint8_t>(128, 'q'), 9, 8, 7, 10, 3), nullptr},
      {"v2 unterminated", Desc(2, -1, 2, 30, 40, std::vector<uint8_t>(64, 'q'), 9, 8, 7, 10, 3), nullptr},
  };
  for (const row &r : rows) {
    sprite s;
    uint32_t v = s.Version;
    ASSERT_EQ(ReadDescFrom(s, r.bytes), RES_Ok) << r.what;
    EXPECT_EQ(s.SrcX, -1);
    EXPECT_EQ(s.SrcY, 2);
    EXPECT_EQ(s.Width, 30);
    EXPECT_EQ(s.Height, 40);
    EXPECT_EQ(s.PackedKey(), 0x070809u) << r.what;
    EXPECT_EQ(s.Flags, 10) << r.what;
    EXPECT_EQ(s.FrameIndex, 3) << r.what;
    // Version here is the sprite's own change stamp, not the record's version number; reading a
    // description leaves it alone and allocates no pixels.
    EXPECT_EQ(s.Version, v);
    EXPECT_EQ(s.Data.get(), nullptr);
    if (r.name) {
      EXPECT_STREQ(s.FileName, r.name) << r.what;
    } else { // the name ends inside its field
      // A record of 156 bytes has a 128-byte name field, and an unterminated name loses its last
      // character to the terminator, leaving 127. A 64-byte field fits whole.
      size_t field = r.bytes.size() == 156 ? 127 : 64;
      EXPECT_EQ(std::strlen(s.FileName), field) << r.what;
    }
  }
}

TEST(SpriteDesc, VersionOneNamesBecomeRelative) {
  testing_support::temp_dir dir;
  std::filesystem::create_directories(dir.File("game/data"));
  // The last part of the current folder, "data", is what the reader looks for in a stored path.
  // Everything up to and including "\data\" is removed, so the first row keeps only "units\a.bmp".
  testing_support::scoped_cwd cwd(dir.File("game/data"));
  struct row {
    const char *stored, *read;
  } rows[] = {
      {"D:\\work\\data\\units\\a.bmp", "units\\a.bmp"},
      {"D:\\work\\other\\a.bmp", "D:\\work\\other\\a.bmp"}, // folder not in the path
      {"D:\\work\\data", "D:\\work\\data"},                 // no backslash after it
  };
  for (const row &r : rows) {
    sprite s;
    ASSERT_EQ(ReadDescFrom(s, Desc(1, 0, 0, 1, 1, Field(r.stored, 128), 0, 0, 0, 2, 0)), RES_Ok);
    EXPECT_STREQ(s.FileName, r.read);
  }
}

TEST(SpriteDesc, UnknownVersionFails) {
  for (uint32_t version : {0u, 4u, 0xFFFFFFFFu}) {
    sprite s;
    // The rest of the record is a well-formed 128-byte-name layout, so only the version number can
    // cause the failure.
    EXPECT_EQ(ReadDescFrom(s, Desc(version, 0, 0, 1, 1, Field("a", 128), 0, 0, 0, 2, 0)), RES_Fail);
  }
}

TEST(SpriteDesc, LongNamesAreCut) {
  std::string longName(300, 'n');
  sprite s;
  s.Init(longName.c_str(), 1, 1, 0, 0, 0, 0, false);
  // The name buffer holds 128 bytes, one of them for the terminator.
  EXPECT_EQ(std::strlen(s.FileName), 127u);
}

TEST(SpriteBits, RoundTripsEveryFormat) {
  for (uint8_t format :
       {SPR_FormatPlain, SPR_FormatKeyed, SPR_FormatRle, SPR_FormatAlpha, SPR_FormatRleAlpha}) {
    sprite s;
    MakeRandom(s, 7, 5, format, 11 + format);
    std::vector<uint8_t> bytes = BytesWritten([&](file_stream *f) { EXPECT_EQ(s.WriteBits(f), RES_Ok); });
    ASSERT_EQ(bytes.size(), 17 + s.GetDataSize());
    // The record states 16 bits per pixel for the alpha formats too, although their visible pixels
    // take three bytes. Byte 12 is the flags byte, right after the three 32-bit values.
    EXPECT_EQ(bytes[0], 16);
    EXPECT_EQ(bytes[12], format);

    sprite described; // same size and format, no pixels
    described.Init("", 7, 5, 0, 0, format, 1, false);
    ASSERT_EQ(ReadBitsFrom(described, bytes), RES_Ok) << int(format);
    EXPECT_EQ(Block(described), Block(s));

    sprite fresh; // takes size and format from the record
    ASSERT_EQ(ReadBitsFrom(fresh, bytes), RES_Ok);
    EXPECT_EQ(fresh.Width, 7);
    EXPECT_EQ(fresh.Height, 5);
    EXPECT_EQ(fresh.Flags, format);
    EXPECT_EQ(Block(fresh), Block(s));
  }
}

// The first field, 15 or 16, names the colour layout of the record, and reading converts to the
// display's layout. Going up, 0x7C00 becomes 0xF800 and 0x03E0 becomes 0x07C0; going down, 0xF800
// becomes 0x7C00 and 0x07E0 becomes 0x03E0. The sprite from the refused first read is used again,
// so a failure must leave it able to accept a good record.
TEST(SpriteBits, RecordsOfTheOtherLayoutAreRepacked) {
  // A 5-5-5 run-length record: run words stay, colour words move up.
  sprite s;
  ASSERT_EQ(
      ReadBitsFrom(s, Bits(15, 3, 1, SPR_FormatRle, 6, {0x01, 0x00, 0x02, 0x80, 0x00, 0x7C, 0xE0, 0x03})),
      RES_Fail); // 6 is not the stream's size
  ASSERT_EQ(
      ReadBitsFrom(s, Bits(15, 3, 1, SPR_FormatRle, 8, {0x01, 0x00, 0x02, 0x80, 0x00, 0x7C, 0xE0, 0x03})),
      RES_Ok);
  EXPECT_EQ(Block(s), (std::vector<uint8_t>{0x01, 0x00, 0x02, 0x80, 0x00, 0xF8, 0xC0, 0x07}));

  scoped_display_format f(display_format::Rgb555());
  sprite t;
  ASSERT_EQ(ReadBitsFrom(t, Bits(16, 2, 1, SPR_FormatPlain, 4, {0x00, 0xF8, 0xE0, 0x07})), RES_Ok);
  EXPECT_EQ(Block(t), (std::vector<uint8_t>{0x00, 0x7C, 0xE0, 0x03}));
}

// Raw records must state exactly width x height x pixel size, here 8 bytes. Run-length records
// must fill each row exactly and end with the last row: runs of 3 and 1 add up to four pixels but
// cross the end of a two-wide row, while 2 and 1 leave one pixel uncovered. A single run of 32767
// cannot cover a row of 100000.
TEST(SpriteBits, BadRecordsFail) {
  std::vector<uint8_t> px4(8, 0x11); // 2 x 2 raw pixels
  struct row {
    const char *what;
    std::vector<uint8_t> bytes;
  } rows[] = {
      {"raw size short", Bits(16, 2, 2, SPR_FormatKeyed, 6, {1, 2, 3, 4, 5, 6})},
      {"raw size long", Bits(16, 2, 2, SPR_FormatKeyed, 10, std::vector<uint8_t>(10, 1))},
      {"size wraps", Bits(16, 2, 2, SPR_FormatRle, 0xFFFFFFFFu, px4)},
      {"size past the file", Bits(16, 2, 2, SPR_FormatRle, 0x7FFFFFF0u, px4)},
      {"data short", Bits(16, 2, 2, SPR_FormatKeyed, 8, {1, 2, 3})},
      {"huge image", Bits(16, 0x7FFFFFFF, 0x7FFFFFFF, SPR_FormatKeyed, 8, px4)},
      {"negative width", Bits(16, -2, 2, SPR_FormatKeyed, 8, px4)},
      {"bits 24", Bits(24, 2, 2, SPR_FormatKeyed, 8, px4)},
      {"no such format", Bits(16, 2, 2, SPR_Rle, 8, px4)},
      {"run crosses the row end", Bits(16, 2, 2, SPR_FormatRle, 4, {0x03, 0x00, 0x01, 0x00})},
      {"runs short of the image", Bits(16, 2, 2, SPR_FormatRle, 4, {0x02, 0x00, 0x01, 0x00})},
      {"bytes after the runs", Bits(16, 2, 2, SPR_FormatRle, 6, {0x02, 0x00, 0x02, 0x00, 0x00, 0x00})},
      {"literal past the block", Bits(16, 2, 2, SPR_FormatRle, 6, {0x02, 0x80, 0x01, 0x00, 0x02, 0x00})},
      {"too many pixels for the runs", Bits(16, 100000, 1, SPR_FormatRle, 2, {0xFF, 0x7F})},
  };
  for (const row &r : rows) {
    sprite s;
    EXPECT_EQ(ReadBitsFrom(s, r.bytes), RES_Fail) << r.what;
    // The size must not be taken over from a record that is then refused.
    EXPECT_EQ(s.Width, 0) << r.what;
  }
}

// A sprite that already has a size accepts only a record with the same width, height and whole
// flags byte, so SPR_KeyFromPixel in the description alone is enough for a mismatch. Size 0 x 0
// counts as undescribed and takes its values from the record.
TEST(SpriteBits, RecordMustMatchTheDescription) {
  std::vector<uint8_t> rec = Bits(16, 2, 2, SPR_FormatKeyed, 8, std::vector<uint8_t>(8, 3));
  struct row {
    int w, h;
    uint8_t flags;
    int want;
  } rows[] = {{2, 2, SPR_FormatKeyed, RES_Ok},
              {2, 3, SPR_FormatKeyed, RES_Fail},
              {3, 2, SPR_FormatKeyed, RES_Fail},
              {2, 2, SPR_FormatPlain, RES_Fail},
              {2, 2, SPR_FormatKeyed | SPR_KeyFromPixel, RES_Fail},
              {0, 0, SPR_FormatPlain, RES_Ok}};
  for (const row &r : rows) {
    sprite s;
    s.Init("", r.w, r.h, 0, 0, r.flags, 0, false);
    EXPECT_EQ(ReadBitsFrom(s, rec), r.want) << r.w << "x" << r.h << " " << int(r.flags);
  }
}

// Every valid record cut short at every length fails cleanly.
TEST(SpriteRecords, TruncatedRecordsFail) {
  std::vector<std::vector<uint8_t>> descs = {
      Desc(3, 1, 2, 3, 4, Field("a.bmp", 128), 1, 2, 3, 2, 0),
      Desc(2, 1, 2, 3, 4, Field("a.bmp", 64), 1, 2, 3, 2, 0),
      Desc(1, 1, 2, 3, 4, Field("C:\\x\\a.bmp", 128), 1, 2, 3, 2, 0),
  };
  for (const auto &d : descs)
    for (size_t n = 0; n < d.size(); ++n) {
      sprite s;
      EXPECT_NE(ReadDescFrom(s, {d.begin(), d.begin() + long(n)}), RES_Ok) << n;
    }
  for (uint8_t format :
       {SPR_FormatPlain, SPR_FormatKeyed, SPR_FormatRle, SPR_FormatAlpha, SPR_FormatRleAlpha}) {
    sprite src;
    MakeRandom(src, 5, 3, format, 3);
    std::vector<uint8_t> bytes = BytesWritten([&](file_stream *f) { src.WriteBits(f); });
    // Lengths run from an empty stream to one byte short of the full record. Below 17 the cut
    // falls in the header, from there on in the pixel data.
    for (size_t n = 0; n < bytes.size(); ++n) {
      sprite s;
      EXPECT_NE(ReadBitsFrom(s, {bytes.begin(), bytes.begin() + long(n)}), RES_Ok) << int(format) << " " << n;
    }
  }
}

TEST(SpriteBits, WritingWithoutPixelsFails) {
  sprite s;
  // Size and format are set but no block is allocated, and the write has to report that.
  s.Init("", 3, 3, 0, 0, SPR_FormatKeyed, 0, false);
  file_stream *f = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  EXPECT_EQ(s.WriteBits(f), RES_Fail);
  FileClose(f);
}

TEST(Sprite, VersionStampsNeverRepeat) {
  std::set<uint32_t> seen;
  // The vector constructs each sprite in place. Filling it with copies of one sprite would repeat
  // a stamp, because copies share it.
  std::vector<sprite> many(500);
  for (const sprite &s : many)
    EXPECT_TRUE(seen.insert(s.Version).second);
  // Construction, Init and RaiseVersion each draw a new stamp, so 500 sprites must yield 1500
  // different values.
  for (sprite &s : many) {
    s.Init("", 1, 1, 0, 0, 0, 0, false);
    EXPECT_TRUE(seen.insert(s.Version).second);
    s.RaiseVersion();
    EXPECT_TRUE(seen.insert(s.Version).second);
  }
  sprite copy(many[0]);
  EXPECT_EQ(copy.Version, many[0].Version); // a copy shows the same picture
}

TEST(Sprite, CropChecksWithoutWrapping) {
  sprite s;
  std::vector<uint16_t> colors = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  MakeRaw(s, 4, 3, SPR_FormatKeyed, colors);
  struct row {
    unsigned x, y, w, h;
    int want;
  } rows[] = {
      {0xFFFFFFFFu, 0, 2, 1, RES_Bounds}, // x + w wraps to 1
      {0, 0xFFFFFFFEu, 1, 3, RES_Bounds}, {2, 0, 3, 1, RES_Bounds},
      {0, 0, 5, 1, RES_Bounds},           {4, 0, 0, 1, RES_Ok},
  };
  for (const row &r : rows) {
    // Each row crops its own copy, because a successful crop changes the sprite. An empty width at
    // the right edge, x 4 and w 0, still counts as inside.
    sprite c(s);
    EXPECT_EQ(c.Crop(r.x, r.y, r.w, r.h), r.want) << r.x << "," << r.y << " " << r.w << "x" << r.h;
  }
  sprite full(s);
  uint8_t *before = full.Data.get();
  EXPECT_EQ(full.Crop(0, 0, 4, 3), RES_Ok);
  // A crop to the full size keeps the same block.
  EXPECT_EQ(full.Data.get(), before);

  uint32_t v = s.Version;
  // The rectangle at 1,1 starts at index 5 of the four-wide picture, holding 6 and 7, and
  // continues at index 9 with 10 and 11. SrcX and SrcY move by the offset, while Version stays the
  // same.
  ASSERT_EQ(s.Crop(1, 1, 2, 2), RES_Ok);
  EXPECT_EQ(s.Width, 2);
  EXPECT_EQ(s.SrcX, 1);
  EXPECT_EQ(s.SrcY, 1);
  EXPECT_EQ(s.Version, v);
  EXPECT_EQ(Word(s.Data.get()), 6);
  EXPECT_EQ(Word(s.Data.get() + 2), 7);
  EXPECT_EQ(Word(s.Data.get() + 4), 10);
  EXPECT_EQ(Word(s.Data.get() + 6), 11);

  ASSERT_EQ(s.Convert(SPR_FormatRle), RES_Ok);
  // Run-length pixels are refused even for the full rectangle.
  EXPECT_EQ(s.Crop(0, 0, 2, 2), RES_Unsupported);
}

TEST(Sprite, IsOpaque) {
  // Row 0: key, colour, colour; row 1: colour, key, key.
  std::vector<uint16_t> colors = {0, 5, 6, 7, 0, 0};
  for (uint8_t format : {SPR_FormatKeyed, SPR_FormatRle, SPR_FormatAlpha, SPR_FormatRleAlpha}) {
    sprite s;
    std::vector<uint8_t> alphas = {0, 255, 255, 9, 0, 0};
    // The raw form is built first and then converted, because the fixture can only fill raw
    // pixels. Alpha 9 counts as opaque since the threshold set by MakeRaw is 1.
    MakeRaw(s, 3, 2, (format & SPR_Alpha) ? SPR_FormatAlpha : SPR_FormatKeyed, colors, alphas);
    ASSERT_EQ(s.Convert(format), RES_Ok);
    const bool want[] = {false, true, true, true, false, false};
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(s.IsOpaque(unsigned(i % 3), unsigned(i / 3)), want[i]) << int(format) << " " << i;
    // As an unsigned value, -1 becomes the largest x, so it lies outside the picture and answers
    // false like the other outside positions.
    EXPECT_FALSE(s.IsOpaque(unsigned(-1), 0));
    EXPECT_FALSE(s.IsOpaque(3, 0));
    EXPECT_FALSE(s.IsOpaque(0, 2));
  }
  sprite plain;
  MakeRaw(plain, 3, 2, SPR_FormatPlain, colors);
  // Plain sprites have no holes, so a pixel of colour 0 is opaque here.
  EXPECT_TRUE(plain.IsOpaque(0, 0));
  EXPECT_FALSE(plain.IsOpaque(3, 0));
}
