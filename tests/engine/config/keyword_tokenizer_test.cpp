/*
 * Checks the stream of 16-bit tokens that keyword_tokenizer makes from a text and a keyword table.
 * A keyword becomes its code from the table, other characters are gathered into words stored as 1,
 * a length and the characters, and a 0 ends the stream. Word and Cat build expected streams, while
 * Stream and ConfigTokens fetch the real ones. The remaining tests cover the line table, the
 * limits on words and lines, buffer size, quotes and block comments, and the conversion of a word
 * to a number.
 */
#include "engine/config/config.h"
#include "engine/config/keyword_tokenizer.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// The token stream up to (not including) its final 0.
std::vector<std::uint16_t> Stream(const keyword_tokenizer &t) {
  std::vector<std::uint16_t> out;
  // The loop stops at the first 0 whatever its role, so the length of an empty quoted text ends it
  // too. Tests with such texts look at Tokens directly.
  for (const std::uint16_t *p = t.Tokens.get(); *p; ++p)
    out.push_back(*p);
  return out;
}

// The tokenizer owns the tokens and dies with this call, so they are copied out before it returns.
std::vector<std::uint16_t> ConfigTokens(const std::u16string &text) {
  keyword_tokenizer t;
  EXPECT_TRUE(t.Tokenize(text.c_str(), config::Keywords()));
  return Stream(t);
}

// A word as it appears in the stream.
std::vector<std::uint16_t> Word(const std::u16string &w) {
  // The word ab becomes 1, 2, 'a', 'b', and an empty word becomes 1, 0.
  std::vector<std::uint16_t> out{1, static_cast<std::uint16_t>(w.size())};
  out.insert(out.end(), w.begin(), w.end());
  return out;
}

// Cat({{7, 3}, Word(u"3"), {2}}) gives 7, 3, 1, 1, '3', 2, so bare codes and words can be mixed in
// one expected stream.
std::vector<std::uint16_t> Cat(std::initializer_list<std::vector<std::uint16_t>> parts) {
  std::vector<std::uint16_t> out;
  for (const auto &p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(KeywordTokenizer, ConfigTableStreams) {
  // In the config table 2 is a line end, 3 is =, 4 is on and 5 is off. The codes 7, 16 and 19
  // stand for Console.MinLevel, Video.WindowMode and Video.ShowFPS.
  struct tokenizer_case {
    const char *name;
    std::u16string text;
    std::vector<std::uint16_t> tokens;
  } cases[] = {
      {"key, value and newline", u"Console.MinLevel = 3\n", Cat({{7, 3}, Word(u"3"), {2}})},
      {"CR LF is one newline", u"on\r\noff", {4, 2, 5}},
      {"semicolon ends a line", u"Video.WindowMode=on;Video.ShowFPS=on", {16, 3, 4, 2, 19, 3, 4}},
      {"longest keyword wins", u"off", {5}},
      {"keyword inside a word", u"offset", Cat({{5}, Word(u"set")})},
      {"word ends at a keyword", u"Mon", Cat({Word(u"M"), {4}})},
      {"case-sensitive", u"English", Cat({Word(u"English")})},
      {"comment runs to the line end", u"= // on = off\n=", {3, 2, 3}},
      {"comment at the end of the text", u"=//", {3}},
      {"tabs and blanks are skipped", u" \t=\t ", {3}},
      {"negative number is one word", u"-5", Word(u"-5")},
      {"empty", u"", {}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ConfigTokens(c.text), c.tokens) << c.name;
}

TEST(KeywordTokenizer, LineTablePointsAtNewlineTokens) {
  keyword_tokenizer t;
  // The stream is 1 1 a 2 1 1 b 2 1 1 c, with line ends at 3 and 7. Entry 0 points at the start,
  // and a later entry points at the line-end token before its line, not at the line's first word.
  ASSERT_TRUE(t.Tokenize(u"a\nb;c", config::Keywords()));
  ASSERT_EQ(t.LineCount, 3);
  EXPECT_EQ(t.LineTable[0], t.Tokens.get());
  EXPECT_EQ(t.LineTable[1], t.Tokens.get() + 3); // after word a
  EXPECT_EQ(*t.LineTable[1], 2);
  EXPECT_EQ(t.LineTable[2], t.Tokens.get() + 7);
}

TEST(KeywordTokenizer, LimitsOnWordsAndLines) {
  keyword_tokenizer t;
  std::u16string longWord(300, u'x');
  ASSERT_TRUE(t.Tokenize((longWord + u"=").c_str(), config::Keywords()));
  std::vector<std::uint16_t> s = Stream(t);
  // Two units of word code and length, 256 kept characters and the = token make 259.
  ASSERT_EQ(s.size(), 2u + 256u + 1u);
  EXPECT_EQ(s[1], 256);
  EXPECT_EQ(s.back(), 3); // the rest of the word was dropped, not what follows

  std::u16string lines;
  for (int i = 0; i < 5000; ++i)
    lines += u"=\n";
  ASSERT_TRUE(t.Tokenize(lines.c_str(), config::Keywords()));
  // The same tokenizer is used again, and its count starts anew. Line entries stop at the limit
  // while tokens go on, two for each of the 5000 lines.
  EXPECT_EQ(t.LineCount, keyword_tokenizer::KW_MaxLines);
  EXPECT_EQ(Stream(t).size(), 10000u); // later lines are still tokenized
}

// The densest outputs: one-character words between one-character keywords,
// and quoted texts that never close. Under the address sanitizer any
// shortfall of the token buffer shows.
TEST(KeywordTokenizer, DensestOutputFitsTheBuffer) {
  // A row holds the text, the code and the kind, and a row with a null text ends the table.
  const keyword quoteTable[] = {{u" ", 1, KW_Word}, {u"'", 9, KW_Quote}, {u"=", 3, KW_Emit}, {nullptr, 0, 0}};
  keyword_tokenizer t;
  std::u16string dense;
  // Each pair of characters gives 1, 1, 'a', 3, so 2000 characters become 4000 tokens before the
  // final 0.
  for (int i = 0; i < 1000; ++i)
    dense += u"a=";
  ASSERT_TRUE(t.Tokenize(dense.c_str(), config::Keywords()));
  EXPECT_EQ(Stream(t).size(), 4000u);
  ASSERT_TRUE(t.Tokenize(u"a", config::Keywords())); // 4 units from 1 character
  EXPECT_EQ(Stream(t), Word(u"a"));
  ASSERT_TRUE(t.Tokenize(u"'", quoteTable));
  EXPECT_EQ(Stream(t), (std::vector<std::uint16_t>{9})); // quote token, length 0
  EXPECT_EQ(t.Tokens[1], 0);
  ASSERT_TRUE(t.Tokenize(u"a'", quoteTable));
  // Two characters give six units: 1, 1, 'a', 9, then the quote's length 0 and the final 0.
  EXPECT_EQ(t.Tokens[0], 1);
  EXPECT_EQ(t.Tokens[3], 9);
  EXPECT_EQ(t.Tokens[4], 0);
  EXPECT_EQ(t.Tokens[5], 0);
}

TEST(KeywordTokenizer, QuotesAndBlockComments) {
  const keyword table[] = {
      {u" ", 1, KW_Word},        {u" ", 1, KW_Skip},      {u"\n", 2, KW_NewLine}, {u"\"", 5, KW_Quote},
      {u"/*", 6, KW_BlockStart}, {u"*/", 7, KW_BlockEnd}, {u"=", 3, KW_Emit},     {nullptr, 0, 0},
  };
  keyword_tokenizer t;
  // Blank and = inside the quotes are kept as text, giving length 3. In the block comment = and x
  // vanish but the newline still yields its 2, and the = after the close is a token again.
  ASSERT_TRUE(t.Tokenize(u"\"a =\"b/* = \n x */=", table));
  EXPECT_EQ(Stream(t), (std::vector<std::uint16_t>{5, 3, 'a', ' ', '=', 1, 1, 'b', 2, 3}));
  EXPECT_EQ(t.LineCount, 2); // the newline inside the block comment counts
}

TEST(KeywordTokenizer, WordToInt) {
  // Reading stops at the first character that is not a digit, so 12ab gives 12 and abc gives 0. A
  // number beyond int is held at INT_MAX or INT_MIN instead of wrapping.
  struct number_case {
    std::u16string word;
    int value;
  } cases[] = {
      {u"123", 123},
      {u"-5", -5},
      {u"+7", 7},
      {u"12ab", 12},
      {u"abc", 0},
      {u"", 0},
      {u"-", 0},
      {u"2147483647", INT_MAX},
      {u"2147483648", INT_MAX},
      {u"-2147483648", INT_MIN},
      {u"99999999999999999999999", INT_MAX},
      {u"-9999999999999999999", INT_MIN},
      {u"0000000000000000001", 1},  // 19 characters count
      {u"00000000000000000001", 0}, // the 20th does not
      {u"\u0661", 0},               // a digit outside the code page
  };
  for (const auto &c : cases) {
    std::vector<std::uint16_t> w = Word(c.word);
    // WordToInt expects to start at the length, so the leading word code is stepped over.
    EXPECT_EQ(keyword_tokenizer::WordToInt(w.data() + 1), c.value)
        << std::string(c.word.begin(), c.word.end());
  }
}

} // namespace
