#pragma once
// A table-driven tokenizer that turns UTF-16 text into a stream of 16-bit
// tokens by longest keyword match. config.ini and the font character maps
// are read with it, each with its own table.
#include <cstddef>
#include <cstdint>
#include <memory>

// How a keyword acts when it matches.
enum : std::uint8_t {
  KW_Emit = 0,        // output the row's token
  KW_Skip = 1,        // output nothing
  KW_LineComment = 2, // drop everything up to the next newline match
  KW_BlockStart = 3,  // drop everything up to a block end (newlines still count)
  KW_BlockEnd = 4,
  KW_Quote = 5,   // a quoted text follows, up to the next quote match
  KW_NewLine = 6, // output the row's token and start a new line
  KW_Word = 7,    // the character starts or continues a word
};

// One row of a keyword table. Row 0 is the default row, taken for a
// character that matches no keyword; the table ends with a row whose Token
// is 0.
struct keyword {
  const char16_t *Text;
  std::uint16_t Token;
  std::uint8_t Class;
};

// Token stream: keywords of the emit, quote and newline classes give their
// token. A word gives the default row's token, its length L and its L
// characters; a quoted text gives the quote token, its length and its
// characters. The stream ends with a 0 unit.
class keyword_tokenizer {
public:
  static constexpr int KW_MaxLines = 4096;
  static constexpr unsigned KW_MaxWordLength = 256;
  static constexpr unsigned KW_NumberDigits = 19;

  keyword_tokenizer();
  virtual ~keyword_tokenizer();
  keyword_tokenizer(const keyword_tokenizer &) = delete;
  keyword_tokenizer &operator=(const keyword_tokenizer &) = delete;

  // Tokenizes a 0-terminated text. False only when the token buffer cannot
  // be allocated.
  bool Tokenize(const char16_t *text, const keyword *table);

  // The decimal value of a word, given a pointer to its length unit: only
  // its first 19 characters count, read like the C runtime's atol (leading
  // blanks, an optional sign, digits; anything else ends the number; no
  // digits give 0). Values beyond the range of int are clamped to it.
  static int WordToInt(const std::uint16_t *word);

  bool Error = false; // the line table could not be allocated
  int LineCount = 0;
  // Where each line starts in Tokens; entry 0 is the stream's start. Only
  // the first KW_MaxLines line starts are recorded.
  std::unique_ptr<const std::uint16_t *[]> LineTable;
  std::unique_ptr<std::uint16_t[]> Tokens;
  std::size_t Capacity = 0; // units in Tokens
};
