#pragma once
// The 8-bit code page of the program's texts and file names (Windows-1251)
// and its conversions to and from UTF-16.
#include <cstddef>
#include <string>

char16_t CodePageToUtf16(unsigned char c);
// Characters that have no 8-bit form become '?'.
unsigned char Utf16ToCodePage(char16_t c);

std::u16string CodePageToUtf16(const char *text, std::size_t maxUnits = std::u16string::npos);
std::string Utf16ToCodePage(const char16_t *text);
// UTF-8, for output to the host (terminal, SDL titles, message boxes).
std::string Utf16ToUtf8(const std::u16string &text);
