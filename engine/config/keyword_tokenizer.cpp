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

// Writes the token stream: tokens, words and quoted texts with their
// lengths, and where each line starts.
class token_writer {
public:
  token_writer(std::uint16_t *out, const std::uint16_t **lines, int &lineCount)
      : Out(out), Lines(lines), LineCount(lineCount) {}

  void Token(std::uint16_t token) { *Out++ = token; }
  // A newline match: the next line starts at its token.
  void NewLine(std::uint16_t token) {
    if (Lines && LineCount < keyword_tokenizer::KW_MaxLines) Lines[LineCount++] = Out;
    *Out++ = token;
  }
  void OpenText(std::uint16_t token) {
    *Out++ = token;
    LengthSlot = Out++;
    Length = 0;
  }
  void AddChars(const char16_t *p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
      if (Length < keyword_tokenizer::KW_MaxWordLength) {
        *Out++ = p[i];
        ++Length;
      }
  }
  void CloseText() {
    *LengthSlot = static_cast<std::uint16_t>(Length);
    LengthSlot = nullptr;
  }
  void End() {
    if (LengthSlot) CloseText();
    *Out = 0;
  }

private:
  std::uint16_t *Out;
  const std::uint16_t **Lines;
  int &LineCount;
  std::uint16_t *LengthSlot = nullptr; // of the open word or quoted text
  unsigned Length = 0;
};

// The longest match at p over rows 1 up to the closing row; ties keep the
// earlier row; no match takes row 0 for one character. *length: the
// characters the row covers.
const keyword &LongestMatch(const char16_t *p, const keyword *table, std::size_t *length) {
  const keyword *row = &table[0];
  std::size_t matched = 0;
  for (const keyword *k = table + 1; k->Token != 0; ++k) {
    std::size_t len = MatchAt(p, k->Text);
    if (len > matched) {
      matched = len;
      row = k;
    }
  }
  *length = matched == 0 ? 1 : matched;
  return *row;
}

// Acts on the row matched at p in the tokenizer's state; answers where the
// text goes on (a word that ends reads the input again in the normal state).
const char16_t *Step(tokenizer_state &state, const keyword &row, std::size_t matched, const char16_t *p,
                     token_writer &out) {
  switch (state) {
  case ST_Normal:
    switch (row.Class) {
    case KW_Emit:
      out.Token(row.Token);
      break;
    case KW_LineComment:
      state = ST_LineComment;
      break;
    case KW_BlockStart:
      state = ST_BlockComment;
      break;
    case KW_Quote:
      out.OpenText(row.Token);
      state = ST_Quote;
      break;
    case KW_NewLine:
      out.NewLine(row.Token);
      break;
    case KW_Word:
      out.OpenText(row.Token);
      out.AddChars(p, matched);
      state = ST_Word;
      break;
    default:
      break; // skip, a stray block end
    }
    return p + matched;
  case ST_LineComment:
    if (row.Class == KW_NewLine) {
      out.NewLine(row.Token);
      state = ST_Normal;
    }
    return p + matched;
  case ST_BlockComment:
    if (row.Class == KW_BlockEnd) {
      state = ST_Normal;
    } else if (row.Class == KW_NewLine) {
      out.NewLine(row.Token);
    }
    return p + matched;
  case ST_Quote:
    if (row.Class == KW_Quote) {
      out.CloseText();
      state = ST_Normal;
      return p + matched;
    }
    out.AddChars(p, 1);
    return p + 1;
  case ST_Word:
    if (row.Class == KW_Word) {
      out.AddChars(p, matched);
      return p + matched;
    }
    out.CloseText(); // the input is read again in the normal state
    state = ST_Normal;
    return p;
  }
  return p + matched;
}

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
  if (LineTable) {
    for (int i = 0; i < KW_MaxLines; ++i)
      LineTable[i] = nullptr;
    LineTable[0] = Tokens.get();
  }
  LineCount = 1;
  token_writer out(Tokens.get(), LineTable.get(), LineCount);
  tokenizer_state state = ST_Normal;
  for (const char16_t *p = text; *p;) {
    std::size_t matched;
    const keyword &row = LongestMatch(p, table, &matched);
    p = Step(state, row, matched, p, out);
  }
  out.End();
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
