// The character map of a font: one hexadecimal code per cell, read with
// the keyword tokenizer.
#include <vector>

#include "engine/config/keyword_tokenizer.h"
#include "engine/files/file_stream.h"
#include "engine/little_endian.h"
#include "engine/log/log.h"
#include "engine/result.h"
#include "graphics/text/font.h"

namespace {

enum : uint16_t { TOK_Word = 1, TOK_NewLine = 2, TOK_Comment = 4, TOK_Hex = 5 };

const keyword FONT_CharMapKeywords[] = {
    {u" ", TOK_Word, KW_Word}, // the default row: any other character
    {u" ", TOK_Word, KW_Skip},
    {u"\r\n", TOK_NewLine, KW_NewLine},
    {u"\n", TOK_NewLine, KW_NewLine},
    {u"\n", TOK_NewLine, KW_Skip},
    {u"//", TOK_Comment, KW_LineComment},
    {u"0x", TOK_Hex, KW_Emit},
    {u"0X", TOK_Hex, KW_Emit},
    {nullptr, 0, 0},
};

// Larger maps come only from damaged files (a map holds a few hundred
// codes).
constexpr unsigned FONT_MaxCharMapBytes = 1u << 22;

uint16_t HexValue(const uint16_t *chars, unsigned n) {
  uint32_t v = 0;
  for (unsigned i = 0; i < n; ++i) {
    uint16_t c = chars[i];
    if (c >= '0' && c <= '9')
      v = v * 16 + (c - '0');
    else if (c >= 'a' && c <= 'f')
      v = v * 16 + (c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      v = v * 16 + (c - 'A' + 10);
  }
  return static_cast<uint16_t>(v);
}

} // namespace

void font::ParseCharMap(const char16_t *text, std::size_t units) {
  // The first unit is the byte order mark; a map without more holds nothing.
  if (!text || units < 2) return;
  std::vector<char16_t> body(text + 1, text + units);
  body.push_back(0);
  keyword_tokenizer tokens;
  if (!tokens.Tokenize(body.data(), FONT_CharMapKeywords)) {
    LogPrint(LOG_Error, "font::LoadCharMap : no memory for the tokens");
    return;
  }
  const uint16_t *p = tokens.Tokens.get(), *end = tokens.Tokens.get() + tokens.Capacity;
  auto wordAt = [&](const uint16_t *q) { return q + 1 < end && q[0] == TOK_Word && q + 2 + q[1] <= end; };
  while (p < end && *p != 0) {
    if (wordAt(p)) {
      p += 2 + p[1];
    } else if (*p == TOK_Hex && wordAt(p + 1)) {
      Codes.PushBack(HexValue(p + 3, p[2]));
      p += 3 + p[2];
    } else {
      ++p;
    }
  }
}

int font::LoadCharMap(const char *name, const char *archive) {
  file_stream *f = FileOpen(name, archive, FILE_Anywhere);
  if (!f) return RES_NoFile;
  const unsigned size = FileSize(f);
  if (size > FONT_MaxCharMapBytes) {
    LogPrint(LOG_Error, "font::LoadCharMap : %s is %u bytes, too large for a character map", name, size);
    FileClose(f);
    return RES_Fail;
  }
  std::vector<uint8_t> bytes(size);
  bool ok = size == 0 || FileRead(f, bytes.data(), size);
  FileClose(f);
  if (!ok) {
    LogPrint(LOG_Error, "font::LoadCharMap : %s cannot be read", name);
    return RES_Fail;
  }
  // Little-endian UTF-16; an odd last byte is no unit.
  std::vector<char16_t> text(size / 2);
  for (std::size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char16_t>(GetU16(bytes.data() + 2 * i));
  if (text.size() < 2) LogPrint(LOG_Error, "font::LoadCharMap : %s holds no codes", name);
  ParseCharMap(text.data(), text.size());
  return RES_Ok;
}
