#include "graphics/text/font.h"

#include <algorithm>

#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/result.h"

namespace {

// More codes than UTF-16 has units come only from damaged files.
constexpr uint32_t FONT_MaxCodes = 65536;

} // namespace

void font::BuildIndex() const {
  Index.assign(FONT_IndexedCodes, static_cast<uint32_t>(Codes.Size()));
  // Running backwards lets the first of several equal codes win: for 0x41, 0x42, 0x41 the entry of
  // 0x41 is set to 2, then to 0.
  for (std::size_t i = Codes.Size(); i-- > 0;)
    if (Codes[i] < FONT_IndexedCodes) Index[Codes[i]] = static_cast<uint32_t>(i);
  IndexedCodes = Codes.Size();
}

std::size_t font::CodePlace(char16_t c) const {
  if (c < FONT_IndexedCodes) {
    if (IndexedCodes != Codes.Size()) BuildIndex();
    return Index[c];
  }
  std::size_t i = 0;
  while (i < Codes.Size() && Codes[i] != c)
    ++i;
  return i;
}

sprite *font::FindGlyph(char16_t c) {
  for (;;) {
    const std::size_t i = CodePlace(c);
    // The place is compared with the number of glyphs, not codes. With 3 codes and 5 glyphs an
    // unknown character has place 3 and gets that glyph; with 3 glyphs the search goes on with
    // '?'.
    if (i < Glyphs.Count()) return &Glyphs[i];
    if (c == u'?') return nullptr;
    c = u'?';
  }
}

void font::UpdateMetrics() {
  MaxWidth = MaxHeight = 0;
  for (const sprite &g : Glyphs.Sprites) {
    MaxWidth = std::max(MaxWidth, g.Width);
    MaxHeight = std::max(MaxHeight, g.Height);
  }
}

int font::Write(file_stream *f, load_progress *progress) const {
  if (!WriteU32(f, 1) || !WriteU32(f, uint32_t(Spacing)) || !WriteU32(f, uint32_t(LineHeight)) ||
      !WriteU32(f, uint32_t(Codes.Size())))
    return RES_Fail;
  for (uint16_t c : Codes) {
    uint8_t b[2];
    PutU16(b, c);
    if (!FileWrite(f, b, 2)) return RES_Fail;
  }
  if (Glyphs.WriteDesc(f) != RES_Ok || Glyphs.WriteBits(f, progress) != RES_Ok) return RES_Fail;
  return RES_Ok;
}

int font::Read(file_stream *f, load_progress *progress) {
  uint32_t version;
  if (!ReadU32(f, version)) return RES_Fail;
  if (version != 1) return RES_Version;
  auto fail = [this](const char *what) {
    LogPrint(LOG_Error, "font::Read : %s", what);
    // Nothing half-read stays: a font built from its image afterwards
    // starts empty.
    Codes.Free();
    Glyphs.Sprites.Free();
    UpdateMetrics();
    return RES_Fail;
  };
  uint32_t spacing, lineHeight, n;
  if (!ReadU32(f, spacing) || !ReadU32(f, lineHeight) || !ReadU32(f, n)) return fail("header cut short");
  if (n > FONT_MaxCodes) return fail("too many codes");
  Spacing = int32_t(spacing);
  LineHeight = int32_t(lineHeight);
  Codes.Free();
  ForgetIndex();
  Codes.Reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t b[2];
    if (!FileRead(f, b, 2)) return fail("codes cut short");
    Codes.PushBack(GetU16(b));
  }
  if (Codes.Size() != n) return fail("no memory for the codes");
  if (Glyphs.ReadDesc(f) != RES_Ok || Glyphs.ReadBits(f, progress) != RES_Ok)
    return fail("glyphs unreadable");
  UpdateMetrics();
  return RES_Ok;
}

int font::SaveFile(const char *name, const char *archive, load_progress *progress) const {
  file_stream *f = FileCreate(name, archive, FILE_Anywhere);
  if (!f) return RES_NoFile;
  int r = Write(f, progress);
  if (!FileClose(f)) return RES_NoFile;
  return r;
}

int font::LoadFile(const char *name, const char *archive, load_progress *progress) {
  file_stream *f = FileOpen(name, archive, FILE_Anywhere);
  if (!f) return RES_NoFile;
  int r = Read(f, progress);
  if (!FileClose(f)) return RES_NoFile;
  return r;
}

font *font_list::Find(int id) const {
  for (font &f : *this)
    if (f.ID == id) return &f;
  return nullptr;
}
