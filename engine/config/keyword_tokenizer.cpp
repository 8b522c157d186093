#include "engine/config/keyword_tokenizer.h"

#include "engine/text/codepage.h"

#include <climits>
#include <new>

namespace {

std::size_t TextLength(const char16_t *s) {
  std::size_t n = 0;
  if (s)
    while (s[n])
      ++n;
  return n;
}

// Length of the row's text when it matches at p, else 0.
std::size_t MatchAt(const char16_t *p, const char16_t *text) {
  if (!text || !*text) return 0;
  std::size_t n = 0;
  while (text[n]) {
    if (p[n] != text[n]) return 0; // also stops at the text's terminator
    ++n;
  }
  return n;
}

enum tokenizer_state { ST_Normal, ST_LineComment, ST_BlockComment, ST_Quote, ST_Word };

} // namespace

keyword_tokenizer::keyword_tokenizer() {
  LineTable.reset(new (std::nothrow) const std::uint16_t *[KW_MaxLines]);
  Error = LineTable == nullptr;
}

keyword_tokenizer::~keyword_tokenizer() = default;

bool keyword_tokenizer::Tokenize(const char16_t *text, const keyword *table) {
  Tokens.reset();
  Capacity = 0;
  LineCount = 0;
  if (!text) text = u"";
  const std::size_t n = TextLength(text);
  // Every consumed character gives at most one unit, and every word or
  // quoted text (each consumes at least one character) adds at most two
  // more: 3n units and the final 0 always suffice.
  Capacity = 3 * n + 1;
  Tokens.reset(new (std::nothrow) std::uint16_t[Capacity]);
  if (!Tokens) {
    Capacity = 0;
    return false;
  }
  std::uint16_t *out = Tokens.get();
  if (LineTable) {
    for (int i = 0; i < KW_MaxLines; ++i)
      LineTable[i] = nullptr;
    LineTable[0] = Tokens.get();
  }
  LineCount = 1;

  // A newline match: the next line starts at its token.
  auto newLine = [&](std::uint16_t token) {
    if (LineTable && LineCount < KW_MaxLines) LineTable[LineCount++] = out;
    *out++ = token;
  };

  tokenizer_state state = ST_Normal;
  std::uint16_t *lengthSlot = nullptr; // of the open word or quoted text
  unsigned length = 0;
  auto openText = [&](std::uint16_t token) {
    *out++ = token;
    lengthSlot = out++;
    length = 0;
  };
  auto addChar = [&](char16_t c) {
    if (length < KW_MaxWordLength) {
      *out++ = c;
      ++length;
    }
  };
  auto closeText = [&] {
    *lengthSlot = static_cast<std::uint16_t>(length);
    lengthSlot = nullptr;
  };

  const char16_t *p = text;
  while (*p) {
    // Longest match over rows 1.. up to the closing row; ties keep the
    // earlier row; no match takes row 0 for one character.
    const keyword *row = &table[0];
    std::size_t matched = 0;
    for (const keyword *k = table + 1; k->Token != 0; ++k) {
      std::size_t len = MatchAt(p, k->Text);
      if (len > matched) {
        matched = len;
        row = k;
      }
    }
    const bool isDefault = matched == 0;
    if (isDefault) matched = 1;

    switch (state) {
    case ST_Normal:
      switch (row->Class) {
      case KW_Emit:
        *out++ = row->Token;
        break;
      case KW_LineComment:
        state = ST_LineComment;
        break;
      case KW_BlockStart:
        state = ST_BlockComment;
        break;
      case KW_Quote:
        openText(row->Token);
        state = ST_Quote;
        break;
      case KW_NewLine:
        newLine(row->Token);
        break;
      case KW_Word:
        openText(row->Token);
        for (std::size_t i = 0; i < matched; ++i)
          addChar(p[i]);
        state = ST_Word;
        break;
      default:
        break; // skip, a stray block end
      }
      p += matched;
      break;
    case ST_LineComment:
      if (row->Class == KW_NewLine) {
        newLine(row->Token);
        state = ST_Normal;
      }
      p += matched;
      break;
    case ST_BlockComment:
      if (row->Class == KW_BlockEnd) {
        state = ST_Normal;
      } else if (row->Class == KW_NewLine) {
        newLine(row->Token);
      }
      p += matched;
      break;
    case ST_Quote:
      if (row->Class == KW_Quote) {
        closeText();
        state = ST_Normal;
        p += matched;
      } else {
        addChar(*p);
        ++p;
      }
      break;
    case ST_Word:
      if (row->Class == KW_Word) {
        for (std::size_t i = 0; i < matched; ++i)
          addChar(p[i]);
        p += matched;
      } else {
        closeText(); // the input is read again in the normal state
        state = ST_Normal;
      }
      break;
    }
  }
  if (lengthSlot) closeText();
  *out = 0;
  return true;
}

int keyword_tokenizer::WordToInt(const std::uint16_t *word) {
  if (!word) return 0;
  unsigned n = word[0];
  if (n > KW_NumberDigits) n = KW_NumberDigits;
  char digits[KW_NumberDigits + 1];
  for (unsigned i = 0; i < n; ++i)
    digits[i] = static_cast<char>(Utf16ToCodePage(word[1 + i]));
  digits[n] = 0;

  const char *s = digits;
  while (*s == ' ' || (*s >= '\t' && *s <= '\r'))
    ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  long long value = 0; // 19 digits and more are clamped, never overflow
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  while (*s >= '0' && *s <= '9') {
    value = value * 10 + (*s++ - '0');
    if (value > limit) {
      value = limit;
      break;
    }
  }
  return static_cast<int>(negative ? -value : value);
}
