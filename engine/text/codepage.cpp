/*
 * Converts between Windows-1251 and UTF-16, and from UTF-16 to UTF-8. The string functions apply
 * the single-character ones unit by unit: ASCII and the block from 0xC0 are computed, while 0x80
 * to 0xBF go through CP_HighHalf, indexed one way and searched by value the other.
 */
#include "engine/text/codepage.h"

namespace {
// 0x80..0xBF of Windows-1251; 0xC0..0xFF are U+0410..U+044F. 0x98 has no
// character and maps to itself.
constexpr char16_t CP_HighHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};
} // namespace

char16_t CodePageToUtf16(unsigned char c) {
  if (c < 0x80) return c;
  // For example 0xE0 becomes U+0430.
  if (c >= 0xC0) return static_cast<char16_t>(0x0410 + (c - 0xC0));
  return CP_HighHalf[c - 0x80];
}

unsigned char Utf16ToCodePage(char16_t c) {
  if (c < 0x80) return static_cast<unsigned char>(c);
  if (c >= 0x0410 && c <= 0x044F) return static_cast<unsigned char>(0xC0 + (c - 0x0410));
  // The position found is the offset from 0x80: U+20AC stands at index 8 and gives 0x88.
  for (int i = 0; i < 64; ++i)
    if (CP_HighHalf[i] == c) return static_cast<unsigned char>(0x80 + i);
  return '?';
}

std::u16string CodePageToUtf16(const char *text, std::size_t maxUnits) {
  std::u16string out;
  if (!text) return out;
  // The cast matters where char is signed: a byte such as 0xC0 would otherwise be negative. One
  // byte makes one unit, so maxUnits also bounds the bytes read.
  for (; *text && out.size() < maxUnits; ++text)
    out.push_back(CodePageToUtf16(static_cast<unsigned char>(*text)));
  return out;
}

std::string Utf16ToCodePage(const char16_t *text) {
  std::string out;
  if (!text) return out;
  // Works on single units, so a surrogate pair comes out as two question marks.
  for (; *text; ++text)
    out.push_back(static_cast<char>(Utf16ToCodePage(*text)));
  return out;
}

std::string Utf16ToUtf8(const std::u16string &text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A surrogate
    // without its partner is kept and takes the three-byte form below.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      // U+0410 gives D0 90: the top five bits, then the low six.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}
