#include <gtest/gtest.h>

#include <string>

#include "frontend/ingame/game_controller.h"

namespace {

struct cut_case {
  const char *Name;
  std::u16string Text;
  std::size_t Max;
  std::u16string Expected;
};

TEST(HintCut, StopsAtCharacterBoundaries) {
  const cut_case cases[] = {
      {"short text kept whole", u"abc", 5, u"abc"},
      {"plain cut", u"abcdef", 4, u"abcd"},
      {"exactly the limit", u"abcd", 4, u"abcd"},
      {"never inside a colour escape", u"ab\\c<255 0 0>cd", 8, u"ab"},
      {"after a closed colour escape", u"ab\\c<1 2 3>cd", 12, u"ab\\c<1 2 3>c"},
      {"never between backslash and n", u"abc\\nd", 4, u"abc"},
      {"a new line whole", u"abc\\nd", 5, u"abc\\n"},
      {"never inside a surrogate pair", u"ab\U0001F600c", 3, u"ab"},
      {"a surrogate pair whole", u"ab\U0001F600c", 4, u"ab\U0001F600"},
      {"an escape ended by the third blank", u"\\c<1 2 3 x", 9, u"\\c<1 2 3 "},
  };
  for (const cut_case &c : cases)
    EXPECT_EQ(CutHint(c.Text.c_str(), c.Max), c.Expected) << c.Name;
  EXPECT_EQ(CutHint(nullptr, 10), u"");
}

TEST(HintCut, LongHintKeepsAtMost1023Characters) {
  std::u16string text(2000, u'x');
  // An escape straddling the limit goes whole.
  text.replace(1020, 9, u"\\c<9 9 9>");
  const std::u16string cut = CutHint(text.c_str(), CONTROL_HintLength);
  EXPECT_EQ(cut.size(), 1020u);
  EXPECT_EQ(CutHint(std::u16string(2000, u'y').c_str(), CONTROL_HintLength).size(), 1023u);
}

TEST(SelectionRanks, FollowTheSubclassTable) {
  const int expected[16] = {0, 10, 6, 7, 9, 8, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0};
  for (uint32_t sub = 0; sub < 16; ++sub)
    EXPECT_EQ(SelectionRank(sub << 4 | 3u), expected[sub]) << sub;
}

} // namespace
