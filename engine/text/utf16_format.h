#pragma once
// printf-style formatting of UTF-16 texts. In a UTF-16 format, %s and %ls
// take a UTF-16 string (const char16_t *), %S and %hs an 8-bit string in the
// program's code page, %c a UTF-16 unit; numbers are formatted as printf does.
#include <cstdarg>
#include <cstddef>
#include <string>

// At most maxUnits code units are produced; the rest is cut.
std::u16string FormatUtf16V(const char16_t *format, va_list args, std::size_t maxUnits);
std::u16string FormatUtf16(std::size_t maxUnits, const char16_t *format, ...);
