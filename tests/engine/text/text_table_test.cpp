/*
 * Feeds quoted texts to a text_table from memory, from disk, from an archive and from the
 * compiled-in resource, then reads them back by index. Loads add to what the table already holds,
 * so entry order follows load order until Clear empties it.
 */
#include "engine/files/file_stream.h"
#include "engine/text/text_table.h"
#include "tests/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

using testing_support::scoped_cwd;
using testing_support::temp_dir;
using testing_support::WriteFileBytes;

namespace {

// UTF-16LE bytes of a text written with ASCII and \u escapes.
std::string Utf16Bytes(const std::u16string &text) {
  std::string out;
  // The low byte goes first, so 0x0424 becomes 24 04 whatever the byte order of the machine.
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

// The brackets make empty entries visible: an empty text followed by another gives [][after
// empty], where plain joining would hide the first.
std::u16string Entries(const text_table &t) {
  std::u16string out;
  for (unsigned i = 0; i < t.Count(); ++i)
    out += u"[" + std::u16string(t.Get(i)) + u"]";
  return out;
}

} // namespace

// Only text between a pair of quotes becomes an entry. The byte order mark, numbers and remarks
// outside quotes are skipped, an unclosed quote yields nothing, and escapes such as \n stay as two
// characters.
TEST(TextTable, ParsesQuotedRuns) {
  struct row {
    std::u16string source;
    std::u16string entries;
  } rows[] = {
      {u"\xFEFF"
       u"1 \"one\"\r\n-- junk between --\r\n2 \"two\"\r\n",
       u"[one][two]"},
      {u"\"\" \"after empty\"", u"[][after empty]"},
      {u"\"closed\" \"never closed", u"[closed]"},
      {u"no quotes at all", u""},
      {u"\"\\n and \\c<1 2 3> stay as written\"", u"[\\n and \\c<1 2 3> stay as written]"},
      {u"\"\x0424\x0430\x0439\x043B\"", u"[\x0424\x0430\x0439\x043B]"},
  };
  for (const row &r : rows) {
    text_table t;
    std::string bytes = Utf16Bytes(r.source);
    t.ParseBytes(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    EXPECT_EQ(Entries(t), r.entries);
    // The index one past the last entry answers null rather than an empty text.
    EXPECT_EQ(t.Get(static_cast<unsigned>(t.Count())), nullptr);
  }
}

TEST(TextTable, OddByteIsIgnoredAndLoadingAppends) {
  // Seven characters make 14 bytes. Passing 13 leaves six whole characters, and the odd byte is
  // dropped.
  std::string bytes = Utf16Bytes(u"\"a\" \"b\"");
  text_table t;
  // Cut inside the closing quote's second byte: the last entry is unclosed.
  t.ParseBytes(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size() - 1);
  EXPECT_EQ(Entries(t), u"[a]");
  std::u16string more = u"\"c\"";
  // Parse takes its length in bytes, so the three characters are passed as 6.
  t.Parse(more.c_str(), static_cast<int>(more.size() * 2));
  EXPECT_EQ(Entries(t), u"[a][c]");
  t.Clear();
  EXPECT_EQ(t.Count(), 0u);
  EXPECT_EQ(t.Get(0), nullptr);
}

TEST(TextTable, LoadFileFromDiskOrArchive) {
  temp_dir dir;
  scoped_cwd cwd(dir.Path());
  ASSERT_TRUE(WriteFileBytes("level1.txt", Utf16Bytes(u"\"disk\"")));
  file_stream *s = FileCreate("level2.txt", "level2.arh", FILE_ArchiveOnly);
  ASSERT_NE(s, nullptr);
  std::string bytes = Utf16Bytes(u"\"packed\"");
  ASSERT_TRUE(FileWrite(s, bytes.data(), static_cast<unsigned>(bytes.size())));
  ASSERT_TRUE(FileClose(s));
  text_table t;
  // The file on disk has a lower-case name, so the lookup ignores case.
  EXPECT_TRUE(t.LoadFile("LEVEL1.TXT", nullptr));
  EXPECT_TRUE(t.LoadFile("level2.txt", "level2.arh"));
  // A name missing from an existing archive fails and leaves the entries loaded before it in
  // place.
  EXPECT_FALSE(t.LoadFile("missing.txt", "level2.arh"));
  EXPECT_EQ(Entries(t), u"[disk][packed]");
}

TEST(TextTable, InterfaceTextsAreCompiledIn) {
  text_table t;
  EXPECT_FALSE(t.LoadResource(101));
  EXPECT_EQ(t.Count(), 0u);
  ASSERT_TRUE(t.LoadResource(102));
  // This has to stop the test on a mismatch: the lines below build strings from Get, which answers
  // null past the end, and a string cannot be built from null.
  ASSERT_EQ(t.Count(), 399u);
  EXPECT_EQ(std::u16string(t.Get(7)), u"OK");
  EXPECT_EQ(std::u16string(t.Get(17)), u"\x041F\x0410\x0423\x0417\x0410"); // the pause caption
  // These entries hold a single space, which is different from an empty text.
  for (unsigned i = 9; i <= 13; ++i)
    EXPECT_EQ(std::u16string(t.Get(i)), u" ") << i;
  EXPECT_EQ(std::u16string(t.Get(313)).substr(0, 7), u"\x041C\x0435\x043D\x044E (\\");
  EXPECT_NE(std::u16string(t.Get(380)).find(u"%d:%d.%d\\n"), std::u16string::npos);
  for (unsigned i = 390; i <= 398; ++i)
    EXPECT_GT(std::u16string(t.Get(i)).size(), 10u) << i; // every loading hint has a text
}
