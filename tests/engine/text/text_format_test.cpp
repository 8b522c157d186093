/*
 * Checks the two text helpers: conversion between the 8-bit code page, UTF-16 and UTF-8, and
 * printf-style formatting into a UTF-16 string with a length limit.
 */
#include "engine/text/codepage.h"
#include "engine/text/utf16_format.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage, Windows1251RoundTrips) {
  EXPECT_EQ(CodePageToUtf16(static_cast<unsigned char>(0xC0)), u'\u0410'); // А
  EXPECT_EQ(CodePageToUtf16(static_cast<unsigned char>(0xFF)), u'\u044F'); // я
  EXPECT_EQ(CodePageToUtf16(static_cast<unsigned char>(0xA8)), u'\u0401'); // Ё
  EXPECT_EQ(CodePageToUtf16(static_cast<unsigned char>(0xB9)), u'\u2116'); // №
  EXPECT_EQ(CodePageToUtf16('A'), u'A');
  // The round trip needs a distinct UTF-16 value for each byte, even 0x98, which Windows-1251
  // leaves unassigned. A byte without one would come back as '?'.
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(Utf16ToCodePage(CodePageToUtf16(static_cast<unsigned char>(c))), c) << c;
  EXPECT_EQ(Utf16ToCodePage(u'\u00E9'), '?'); // no 8-bit form
  EXPECT_EQ(CodePageToUtf16("abcdef", 3), u"abc");
  EXPECT_EQ(Utf16ToUtf8(u"\u0410b"), "\xD0\x90"
                                     "b");
}

TEST(Utf16Format, Conversions) {
  EXPECT_EQ(FormatUtf16(100, u"%d|%5d|%-4d|%04x|%u", -12, 7, 3, 255, 4000000000u),
            u"-12|    7|3   |00ff|4000000000");
  // A plain %s takes UTF-16 text and %S takes narrow text; the h and l prefixes choose narrow or
  // wide explicitly.
  EXPECT_EQ(FormatUtf16(100, u"%s/%S/%hs/%ls", u"wide", "narrow", "h", u"l"), u"wide/narrow/h/l");
  EXPECT_EQ(FormatUtf16(100, u"%c%c|%.2f|100%%", u'\u0416', 'x', 2.345), u"\u0416x|2.35|100%");
  EXPECT_EQ(FormatUtf16(100, u"%.3s|%6s|%-3s|", u"abcdef", u"ab", u"a"), u"abc|    ab|a  |");
  EXPECT_EQ(FormatUtf16(100, u"%lld %zu %ld", -5LL, std::size_t(9), 12L), u"-5 9 12");
  EXPECT_EQ(FormatUtf16(100, u"%s", static_cast<const char16_t *>(nullptr)), u"(null)");
}

TEST(Utf16Format, CutsAtTheLimitAndKeepsUnknownConversions) {
  // The limit counts characters of the result, without a terminator: 5 keeps 01234.
  EXPECT_EQ(FormatUtf16(5, u"%s", u"0123456789"), u"01234");
  // An unknown conversion is copied through as written, percent sign included.
  EXPECT_EQ(FormatUtf16(50, u"a%qb"), u"a%qb");
  EXPECT_EQ(FormatUtf16(50, u"tail%"), u"tail%");
}

} // namespace
