/*
 * Checks the console's two outputs: the lines kept in memory and the UTF-16LE file console.log in
 * the current directory. The fixture gives each test a temporary directory to run in; tests print,
 * then compare Stored with the expected lines or the file with LogBytes. Several read the file
 * while the console is still alive, so a line must be readable there by the time the print call
 * returns.
 */
#include "engine/log/console.h"

#include "tests/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// The bytes console.log holds for these lines: the byte-order mark, then
// each line's UTF-16LE units and a 0x000A unit.
std::string LogBytes(const std::vector<std::u16string> &lines) {
  std::string out = "\xFF\xFE";
  for (const std::u16string &line : lines) {
    for (char16_t u : line + u"\n") {
      // Low byte first: the letter a, 0x0061, becomes 61 00.
      out.push_back(static_cast<char>(u & 0xFF));
      out.push_back(static_cast<char>(u >> 8));
    }
  }
  return out;
}

std::vector<std::u16string> Stored(const console &c) {
  std::vector<std::u16string> lines;
  // A kept line is a NUL-terminated array, so the string constructor finds its end by itself.
  for (const std::unique_ptr<char16_t[]> &line : c.GetLines())
    lines.emplace_back(line.get());
  return lines;
}

class ConsoleTest : public ::testing::Test {
protected:
  ConsoleTest() : Cwd(Dir.Path()) {}
  std::string LogPath() const { return Dir.File("console.log"); }
  std::string LogFileBytes() const { return ReadFileBytes(LogPath()); }

  // Dir is declared before Cwd, so it exists when Cwd's constructor uses its path, and it is
  // destroyed after Cwd.
  testing_support::temp_dir Dir;
  testing_support::scoped_cwd Cwd;
};

TEST_F(ConsoleTest, LevelBandAndIndentation) {
  console c(true);
  EXPECT_EQ(c.GetMinLevel(), 0u);
  EXPECT_EQ(c.GetMaxLevel(), 10u);
  // Both ends of the band are included: levels 1 and 4 are kept, 0 and 5 dropped. Kept lines get
  // two spaces per level, so six for level 3.
  c.SetLevels(1, 4);
  c.Print(0, "start-up step");
  c.Print(1, "one");
  c.Print(3, "error %d", 7);
  c.PrintW(4, u"row %s", u"x");
  c.Print(5, "too detailed");
  const std::vector<std::u16string> expected = {u"  one", u"      error 7", u"        row x"};
  EXPECT_EQ(Stored(c), expected);
  EXPECT_EQ(LogFileBytes(), LogBytes(expected));
}

TEST_F(ConsoleTest, KeepsTheLastTenLines) {
  console c(false);
  for (int i = 1; i <= 11; ++i)
    c.Print(0, "line %d", i);
  std::vector<std::u16string> lines = Stored(c);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines.front(), u"line 2");
  EXPECT_EQ(lines.back(), u"line 11");
  c.Clear();
  EXPECT_TRUE(c.GetLines().Empty());
  c.Print(0, "after");
  EXPECT_EQ(Stored(c), std::vector<std::u16string>{u"after"});
}

TEST_F(ConsoleTest, FileFormatCodePageAndLiteralPercent) {
  {
    console c(true);
    // Percent signs inside an argument are plain text and must not be expanded a second time.
    c.Print(0, "%s", "100% done %d %s");
    c.Print(0, "%d%%", 50);
    c.PrintW(0, u"%s", u"%n%x");
    // The bytes C0 E1 E2 B9 become U+0410, U+0431, U+0432 and U+2116, after four spaces for level
    // 2.
    c.Print(2, "\xC0\xE1\xE2 \xB9%d", 5); // Windows-1251 text
    // An empty text still makes a line, in the file a lone newline unit.
    c.PrintW(0, u"");
  }
  // The destroyed console leaves the file as written.
  const std::vector<std::u16string> expected = {u"100% done %d %s", u"50%", u"%n%x",
                                                u"    \u0410\u0431\u0432 \u21165", u""};
  EXPECT_EQ(LogFileBytes(), LogBytes(expected));
}

TEST_F(ConsoleTest, TextsAreCutAtTheirLimits) {
  console c(false);
  std::string narrow(3000, 'a');
  c.Print(0, "%s", narrow.c_str());
  EXPECT_EQ(Stored(c).back().size(), console::LOG_MaxConverted);
  std::u16string wide(3000, u'b');
  c.PrintW(1, u"%s", wide.c_str());
  // The limit covers the text without its indentation, which is two spaces at level 1.
  EXPECT_EQ(Stored(c).back().size(), 2 + console::LOG_MaxFormatted);
}

TEST_F(ConsoleTest, NoFileWhenTheLogFileIsOff) {
  {
    console c(false);
    c.Print(0, "only in memory");
    EXPECT_FALSE(c.Sink().IsOpen());
  }
  EXPECT_FALSE(std::filesystem::exists(LogPath()));

  // An old log is left alone as well.
  ASSERT_TRUE(WriteFileBytes(LogPath(), "old log"));
  {
    console c(false);
    c.Print(3, "only in memory");
  }
  EXPECT_EQ(LogFileBytes(), "old log");
}

TEST_F(ConsoleTest, EachStartBeginsAFreshFile) {
  ASSERT_TRUE(WriteFileBytes(LogPath(), "previous run"));
  console c(true);
  EXPECT_EQ(LogFileBytes(), "\xFF\xFE");
  EXPECT_EQ(c.Sink().GetPath(), (std::filesystem::current_path() / "console.log").string());
  c.Print(0, "a");
  // Switched off, lines stay in memory only; switched on again, the file
  // starts afresh.
  c.EnableLogFile(false);
  EXPECT_FALSE(c.Sink().IsOpen());
  c.Print(0, "b");
  EXPECT_EQ(LogFileBytes(), LogBytes({u"a"}));
  c.EnableLogFile(true);
  c.Print(0, "c");
  EXPECT_EQ(LogFileBytes(), LogBytes({u"c"}));
}

TEST_F(ConsoleTest, RestartsOnlyPastSixteenMebibytes) {
  constexpr std::uintmax_t limit = 16777216;
  struct row {
    std::uintmax_t size;
    bool restarted;
  };
  for (row r : {row{limit, false}, row{limit + 1, true}}) {
    // A new console for each row starts the file afresh, so the first row's size does not carry
    // over.
    console c(true);
    // A sparse file of the given size stands for a long run's log.
    std::filesystem::resize_file(LogPath(), r.size);
    // The file grew from outside, so the console has to look at its real size; a count of its own
    // writes would stand at 2 bytes and never cause a restart.
    c.Print(0, "next");
    if (r.restarted) {
      EXPECT_EQ(LogFileBytes(), LogBytes({u"next"}));
    } else {
      // The word and its newline are 5 units of 2 bytes, added at the end with no second
      // byte-order mark.
      EXPECT_EQ(std::filesystem::file_size(LogPath()), limit + 10);
      std::ifstream in(LogPath(), std::ios::binary);
      in.seekg(static_cast<std::streamoff>(limit));
      std::string tail(10, '\0');
      in.read(tail.data(), 10);
      EXPECT_EQ(tail, LogBytes({u"next"}).substr(2));
    }
  }
}

TEST_F(ConsoleTest, LongCurrentDirectory) {
  std::filesystem::path deep = Dir.Path();
  // Twelve names of 40 characters with their separators add 492 characters, more than a
  // 260-character path buffer could hold.
  for (int i = 0; i < 12; ++i)
    deep /= std::string(40, static_cast<char>('a' + i));
  std::filesystem::create_directories(deep);
  testing_support::scoped_cwd inDeep(deep.string());
  {
    console c(true);
    c.Print(0, "deep");
    EXPECT_EQ(c.Sink().GetPath(), (deep / "console.log").string());
  }
  EXPECT_EQ(ReadFileBytes((deep / "console.log").string()), LogBytes({u"deep"}));
}

} // namespace
