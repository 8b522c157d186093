#pragma once
// Bitmap fonts: one sprite per character, cut from a font image in which
// the characters stand in a grid of cells, with a character map naming the
// character (UTF-16 code unit) of each cell. The first load of a font
// stores a compiled font file, later loads read it:
//
//   0   4   version 1
//   4   4   Spacing
//   8   4   LineHeight
//   12  4   N, the number of codes
//   16  2N  the codes, u16 each
//   ..      glyph descriptor list, then glyph bits (sprite_array records)
//
// The font image: the pixel at (0, 0) gives the separator colour, (1, 1)
// the background. Separator lines run at column 0 and row 0 and after every
// cell; all cells have the size measured along row 1 and down column 1.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/containers/array.h"
#include "engine/containers/list.h"
#include "graphics/sprites/sprite_array.h"

struct file_stream;

class font {
public:
  // RES_Ok, or RES_Fail when the image cannot be loaded through images (or
  // there is no loader) or holds no grid.
  int LoadGlyphImage(const char *imageName, const char *archive, image_loader *images);
  // Appends the glyphs of the image's cells, row by row, left to right;
  // cells cut off by the image's edge are passed over. RES_Fail (nothing
  // appended) for a run-length image, one smaller than 2 x 2 or a grid
  // without separators along row 1 or column 1.
  int BuildGlyphs(const sprite &image);
  // Appends the codes of the character map file (UTF-16 text, a byte order
  // mark first): one "0x" followed by hexadecimal digits per cell, "//" to
  // the end of the line is a comment. RES_Ok, RES_NoFile when the file
  // cannot be opened, RES_Fail when it cannot be read.
  int LoadCharMap(const char *name, const char *archive);
  // Appends the codes of a character map text (its first unit, the byte
  // order mark, skipped).
  void ParseCharMap(const char16_t *text, std::size_t units);
  // The glyph of the character: by its place in the map, or the first glyph
  // without a code, else the glyph of '?'; null when there is none.
  sprite *FindGlyph(char16_t c);
  const sprite *FindGlyph(char16_t c) const { return const_cast<font *>(this)->FindGlyph(c); }
  // The place of the character in the map: the first with its code, or
  // Codes.Size() when none has it. Characters below FONT_IndexedCodes (Latin and
  // Cyrillic) are found through an index, built at the first look-up after
  // the number of codes changed; code that replaces codes in place without
  // changing their number calls ForgetIndex.
  std::size_t CodePlace(char16_t c) const;
  void ForgetIndex() const { IndexedCodes = FONT_NotIndexed; }
  void UpdateMetrics();

  int Write(file_stream *f, load_progress *progress = nullptr) const;
  // RES_Ok, RES_Version for another version, RES_Fail when the record is
  // short or damaged (the font is then empty). The glyphs report to
  // progress, when given, as a sprite array's records do.
  int Read(file_stream *f, load_progress *progress = nullptr);
  // RES_NoFile when the file cannot be made or opened or closing fails,
  // RES_Fail when writing or reading fails, else RES_Ok.
  int SaveFile(const char *name, const char *archive, load_progress *progress = nullptr) const;
  int LoadFile(const char *name, const char *archive, load_progress *progress = nullptr);

  int32_t ID = 0;
  sprite_array Glyphs;
  array<uint16_t, 10> Codes;
  int32_t LineHeight = 0;
  int32_t Spacing = 0;
  int32_t MaxWidth = 0;
  int32_t MaxHeight = 0;

  static constexpr char16_t FONT_IndexedCodes = 0x500;

private:
  static constexpr std::size_t FONT_NotIndexed = ~std::size_t(0);
  void BuildIndex() const;
  // The place of each indexed character (Codes.Size() when none has it).
  mutable std::vector<uint32_t> Index;
  mutable std::size_t IndexedCodes = FONT_NotIndexed; // Codes.Size() it was built for
};

// The loaded fonts, owned; the application object keeps one.
class font_list : public list<font> {
public:
  // The first font with the id, or null.
  font *Find(int id) const;
};
