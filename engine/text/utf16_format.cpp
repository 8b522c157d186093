/*
 * Expands a printf-style format into UTF-16. FormatUtf16V copies plain units and, at each '%', has
 * ReadConversion gather flags, width, precision and length into a conversion, which
 * AppendConversion uses to take the value and append it. Numbers go through snprintf with a
 * rebuilt 8-bit Spec; strings and characters are padded here, since snprintf knows no char16_t.
 * Both steps share one va_list by pointer, so arguments must come in the order width star,
 * precision star, value.
 */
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

// Width is a minimum and longer text passes uncut. With width 5, "ab" gets three spaces in front,
// or behind when left is set; the filler is a space even if the format has the 0 flag.
void Pad(std::u16string &out, std::u16string text, int width, bool left) {
  if (width > 0 && static_cast<int>(text.size()) < width) {
    std::u16string pad(static_cast<std::size_t>(width) - text.size(), u' ');
    text = left ? text + pad : pad + text;
  }
  out += text;
}

} // namespace

namespace {

// The flags, width, precision and length of one conversion.
struct conversion {
  std::string Spec = "%"; // flags, width and precision as snprintf takes them
  bool Left = false;
  int Width = -1, Precision = -1;
  // Number of l letters: none reads an int, one a long, two or more a long long. An h does not
  // change how numbers are read, because variadic arguments arrive promoted to int.
  int Longs = 0;
  bool ShortStr = false, LongStr = false, SizeT = false;
};

// Reads what follows a '%' (at p) up to the conversion character and answers
// where that is. A width or precision of '*' is taken from the arguments.
const char16_t *ReadConversion(const char16_t *p, va_list *ap, conversion &c) {
  // A leading 0 is taken here as a flag, so the digits read next are the width alone.
  while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0') {
    if (*p == u'-') c.Left = true;
    c.Spec.push_back(static_cast<char>(*p++));
  }
  if (*p == u'*') {
    c.Width = va_arg(*ap, int);
    // As in printf, a negative star width means left-aligned with the positive width.
    if (c.Width < 0) {
      c.Left = true;
      c.Width = -c.Width;
    }
    ++p;
  } else {
    c.Width = 0;
    while (*p >= u'0' && *p <= u'9')
      c.Width = c.Width * 10 + (*p++ - u'0');
    if (c.Width > 4096) c.Width = 4096;
  }
  if (*p == u'.') {
    ++p;
    c.Precision = 0;
    if (*p == u'*') {
      // A negative star precision stays negative, which counts as none given.
      c.Precision = va_arg(*ap, int);
      ++p;
    } else {
      while (*p >= u'0' && *p <= u'9')
        c.Precision = c.Precision * 10 + (*p++ - u'0');
    }
    if (c.Precision > 4096) c.Precision = 4096;
  }
  // Left may come from a negative star, where no minus was read into Spec. It must go in before
  // the width digits: "%*d" with -8 becomes "%-", then "%-8", and finally "%-8lld".
  if (c.Left) c.Spec = "%-" + c.Spec.substr(1);
  if (c.Width > 0) c.Spec += std::to_string(c.Width);
  if (c.Precision >= 0) c.Spec += "." + std::to_string(c.Precision);
  // Length letters are recorded but not added to Spec, since integers are widened and get their
  // own "ll" later.
  for (;; ++p) {
    if (*p == u'l') {
      ++c.Longs;
      c.LongStr = true;
    } else if (*p == u'h') {
      c.ShortStr = true;
    } else if (*p == u'z') {
      c.SizeT = true;
    } else {
      return p;
    }
  }
}

// What snprintf made of a number, in the code page's characters.
void AppendPrinted(std::u16string &out, const char *buf, int n, int size) {
  // snprintf answers the length it wanted, which may exceed the buffer, or a negative value on
  // error. At most size - 1 characters were really written.
  AppendNarrow(out, buf, n < 0 ? 0 : std::min<int>(n, size - 1));
}

// Appends the conversion whose character is at p (start: its '%') and
// answers where the format goes on: after p, or at its end.
const char16_t *AppendConversion(std::u16string &out, const char16_t *start, const char16_t *p, conversion &c,
                                 va_list *ap) {
  char buf[4200];
  switch (*p) {
  case u'd':
  case u'i':
    // Each signed type is widened to long long, so "%05d" prints through "%05lld". Only the chosen
    // branch of the conditional runs, so exactly one argument is consumed, with the type the
    // caller passed.
    c.Spec += "lld";
    AppendPrinted(out, buf,
                  std::snprintf(buf, sizeof buf, c.Spec.c_str(),
                                c.SizeT        ? static_cast<long long>(va_arg(*ap, std::ptrdiff_t))
                                : c.Longs >= 2 ? va_arg(*ap, long long)
                                : c.Longs == 1 ? static_cast<long long>(va_arg(*ap, long))
                                               : static_cast<long long>(va_arg(*ap, int))),
                  sizeof buf);
    break;
  case u'u':
  case u'x':
  case u'X':
  case u'o':
    c.Spec += "ll";
    c.Spec.push_back(static_cast<char>(*p));
    AppendPrinted(out, buf,
                  std::snprintf(buf, sizeof buf, c.Spec.c_str(),
                                c.SizeT        ? static_cast<unsigned long long>(va_arg(*ap, std::size_t))
                                : c.Longs >= 2 ? va_arg(*ap, unsigned long long)
                                : c.Longs == 1 ? static_cast<unsigned long long>(va_arg(*ap, unsigned long))
                                               : static_cast<unsigned long long>(va_arg(*ap, unsigned int))),
                  sizeof buf);
    break;
  case u'f':
  case u'F':
  case u'e':
  case u'E':
  case u'g':
  case u'G':
    c.Spec.push_back(static_cast<char>(*p));
    AppendPrinted(out, buf, std::snprintf(buf, sizeof buf, c.Spec.c_str(), va_arg(*ap, double)), sizeof buf);
    break;
  case u'p':
    // Flags, width and precision of the format are not applied to pointers.
    AppendPrinted(out, buf, std::snprintf(buf, sizeof buf, "%p", va_arg(*ap, void *)), sizeof buf);
    break;
  case u'c':
    Pad(out, std::u16string(1, static_cast<char16_t>(va_arg(*ap, int))), c.Width, c.Left);
    break;
  case u's':
  case u'S': {
    // %S is 8-bit unless an l is given; %s is 8-bit only with an h.
    bool narrow = (*p == u'S') ? !c.LongStr : c.ShortStr;
    std::u16string text;
    if (narrow) {
      const char *s = va_arg(*ap, const char *);
      text = s ? CodePageToUtf16(s) : u"(null)";
    } else {
      const char16_t *s = va_arg(*ap, const char16_t *);
      text = s ? std::u16string(s) : u"(null)";
    }
    // Precision counts UTF-16 units and cuts before padding: "%5.2s" with "abcd" gives three
    // spaces and "ab". The whole string is read first, so it needs its terminator even when a
    // precision is given.
    if (c.Precision >= 0 && text.size() > static_cast<std::size_t>(c.Precision)) text.resize(c.Precision);
    Pad(out, text, c.Width, c.Left);
    break;
  }
  case u'%':
    out.push_back(u'%');
    break;
  default:
    // Unknown conversion: keep it as written.
    out.append(start, p + (*p ? 1 : 0));
    // The format ended inside a conversion. Answering p itself lets the caller's loop see the
    // terminator, where p + 1 would step past it; "50%" thus comes out unchanged.
    if (!*p) return p;
    break;
  }
  return p + 1;
}

} // namespace

std::u16string FormatUtf16V(const char16_t *format, va_list args, std::size_t maxUnits) {
  std::u16string out;
  if (!format) return out;
  va_list ap;
  // Works on a local copy because a va_list parameter may be an array type decayed to a pointer,
  // whose address would not be a va_list pointer.
  va_copy(ap, args);
  for (const char16_t *p = format; *p && out.size() < maxUnits;) {
    if (*p != u'%') {
      out.push_back(*p++);
      continue;
    }
    conversion c;
    const char16_t *at = ReadConversion(p + 1, &ap, c);
    p = AppendConversion(out, p, at, c, &ap);
  }
  va_end(ap);
  // The limit is tested only between conversions, so the last one may overshoot and is cut here.
  // Arguments after that point are never read.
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
