#include "engine/text/utf16_format.h"

#include "engine/text/codepage.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

void AppendNarrow(std::u16string &out, const char *s, int n) {
  for (int i = 0; i < n; ++i)
    out.push_back(CodePageToUtf16(static_cast<unsigned char>(s[i])));
}

void Pad(std::u16string &out, std::u16string text, int width, bool left) {
  if (width > 0 && static_cast<int>(text.size()) < width) {
    std::u16string pad(static_cast<std::size_t>(width) - text.size(), u' ');
    text = left ? text + pad : pad + text;
  }
  out += text;
}

} // namespace

std::u16string FormatUtf16V(const char16_t *format, va_list args, std::size_t maxUnits) {
  std::u16string out;
  if (!format) return out;
  va_list ap;
  va_copy(ap, args);
  for (const char16_t *p = format; *p && out.size() < maxUnits; ++p) {
    if (*p != u'%') {
      out.push_back(*p);
      continue;
    }
    const char16_t *start = p++;
    std::string spec = "%";
    bool left = false;
    while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0') {
      if (*p == u'-') left = true;
      spec.push_back(static_cast<char>(*p++));
    }
    int width = -1, precision = -1;
    if (*p == u'*') {
      width = va_arg(ap, int);
      if (width < 0) {
        left = true;
        width = -width;
      }
      ++p;
    } else {
      width = 0;
      while (*p >= u'0' && *p <= u'9')
        width = width * 10 + (*p++ - u'0');
      if (width > 4096) width = 4096;
    }
    if (*p == u'.') {
      ++p;
      precision = 0;
      if (*p == u'*') {
        precision = va_arg(ap, int);
        ++p;
      } else {
        while (*p >= u'0' && *p <= u'9')
          precision = precision * 10 + (*p++ - u'0');
      }
      if (precision > 4096) precision = 4096;
    }
    if (left) spec = "%-" + spec.substr(1);
    if (width > 0) spec += std::to_string(width);
    if (precision >= 0) spec += "." + std::to_string(precision);
    int longs = 0;
    bool shortStr = false, longStr = false, sizeT = false;
    for (;;) {
      if (*p == u'l') {
        ++longs;
        longStr = true;
      } else if (*p == u'h') {
        shortStr = true;
      } else if (*p == u'z') {
        sizeT = true;
      } else {
        break;
      }
      ++p;
    }
    char buf[4200];
    int n = 0;
    switch (*p) {
    case u'd':
    case u'i':
      spec += "lld";
      n = std::snprintf(buf, sizeof buf, spec.c_str(),
                        sizeT        ? static_cast<long long>(va_arg(ap, std::ptrdiff_t))
                        : longs >= 2 ? va_arg(ap, long long)
                        : longs == 1 ? static_cast<long long>(va_arg(ap, long))
                                     : static_cast<long long>(va_arg(ap, int)));
      AppendNarrow(out, buf, n < 0 ? 0 : std::min<int>(n, sizeof buf - 1));
      break;
    case u'u':
    case u'x':
    case u'X':
    case u'o':
      spec += "ll";
      spec.push_back(static_cast<char>(*p));
      n = std::snprintf(buf, sizeof buf, spec.c_str(),
                        sizeT        ? static_cast<unsigned long long>(va_arg(ap, std::size_t))
                        : longs >= 2 ? va_arg(ap, unsigned long long)
                        : longs == 1 ? static_cast<unsigned long long>(va_arg(ap, unsigned long))
                                     : static_cast<unsigned long long>(va_arg(ap, unsigned int)));
      AppendNarrow(out, buf, n < 0 ? 0 : std::min<int>(n, sizeof buf - 1));
      break;
    case u'f':
    case u'F':
    case u'e':
    case u'E':
    case u'g':
    case u'G':
      spec.push_back(static_cast<char>(*p));
      n = std::snprintf(buf, sizeof buf, spec.c_str(), va_arg(ap, double));
      AppendNarrow(out, buf, n < 0 ? 0 : std::min<int>(n, sizeof buf - 1));
      break;
    case u'p':
      n = std::snprintf(buf, sizeof buf, "%p", va_arg(ap, void *));
      AppendNarrow(out, buf, n < 0 ? 0 : std::min<int>(n, sizeof buf - 1));
      break;
    case u'c':
      Pad(out, std::u16string(1, static_cast<char16_t>(va_arg(ap, int))), width, left);
      break;
    case u's':
    case u'S': {
      bool narrow = (*p == u'S') ? !longStr : shortStr;
      std::u16string text;
      if (narrow) {
        const char *s = va_arg(ap, const char *);
        text = s ? CodePageToUtf16(s) : u"(null)";
      } else {
        const char16_t *s = va_arg(ap, const char16_t *);
        text = s ? std::u16string(s) : u"(null)";
      }
      if (precision >= 0 && text.size() > static_cast<std::size_t>(precision)) text.resize(precision);
      Pad(out, text, width, left);
      break;
    }
    case u'%':
      out.push_back(u'%');
      break;
    default:
      // Unknown conversion: keep it as written.
      out.append(start, p + (*p ? 1 : 0));
      if (!*p) --p;
      break;
    }
  }
  va_end(ap);
  if (out.size() > maxUnits) out.resize(maxUnits);
  return out;
}

std::u16string FormatUtf16(std::size_t maxUnits, const char16_t *format, ...) {
  va_list ap;
  va_start(ap, format);
  std::u16string s = FormatUtf16V(format, ap, maxUnits);
  va_end(ap);
  return s;
}
