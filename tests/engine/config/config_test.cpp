/*
 * Drives the config record through its text form and its files. Utf16Le makes the input bytes,
 * Parsed reads them over Defaults, and Same compares nine stored fields, so a case only has to say
 * what differs from the defaults. Further on, the output of Format is compared byte for byte and
 * read back. The file tests work in a temporary directory made current, because Load and Save get
 * relative names there. The write hook used by the last test belongs to the whole process and has
 * to be taken out again before other code writes.
 */
#include "engine/config/config.h"

#include "engine/files/file_stream.h"
#include "engine/result.h"
#include "platform/host_file.h"
#include "tests/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Writes the low byte of a unit first, so u'A' (0x41) becomes 41 00. Leaving out the mark gives
// either a file without one or a piece to search for inside formatted output.
std::string Utf16Le(const std::u16string &text, bool byteOrderMark = true) {
  std::string bytes;
  if (byteOrderMark) bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

config Defaults() {
  config c;
  c.SetDefaults();
  return c;
}

// The helper returns a value, so it can use only EXPECT, not ASSERT. After a failed Parse the
// caller still gets the record and the comparison goes on.
config Parsed(const std::string &bytes) {
  config c = Defaults();
  EXPECT_EQ(c.Parse(bytes.data(), bytes.size()), RES_Ok);
  return c;
}

// Compares the values as stored, not the clamped ones from the Used methods. A field left out of
// this list could change without a test that relies on Same noticing.
bool Same(const config &a, const config &b) {
  return a.MinLevel == b.MinLevel && a.MaxLevel == b.MaxLevel && a.Flags == b.Flags &&
         a.Language == b.Language && a.SoundVolume == b.SoundVolume && a.MusicVolume == b.MusicVolume &&
         a.VideoFlags == b.VideoFlags && a.ScreenWidth == b.ScreenWidth && a.ScreenHeight == b.ScreenHeight;
}

// SetDefaults owns only bit 0 of Flags and bits 0 and 1 of VideoFlags. It sets the first, so 0x40
// becomes 0x41, and clears the other two, so 0x43 becomes 0x40.
TEST(Config, DefaultsKeepOtherFlagBits) {
  config c;
  c.Flags = 0x40;
  c.VideoFlags = 0x43;
  c.SetDefaults();
  EXPECT_EQ(c.Flags, 0x41);
  EXPECT_EQ(c.VideoFlags, 0x40);
  EXPECT_EQ(c.MinLevel, 0);
  EXPECT_EQ(c.MaxLevel, 10);
  EXPECT_EQ(c.Language, 2);
  EXPECT_EQ(c.SoundVolume, 90);
  EXPECT_EQ(c.MusicVolume, 90);
  EXPECT_EQ(c.ScreenWidth, 800);
  EXPECT_EQ(c.ScreenHeight, 600);
}

// Each text is read over the defaults; the lambda says what must change.
TEST(Config, ReadsKeysOverTheDefaults) {
  // The expect member is a plain function pointer, so its lambdas can capture nothing. It receives
  // a record that already holds the defaults, and an empty body therefore demands that the text
  // changes nothing.
  struct read_case {
    const char *name;
    std::u16string text;
    void (*expect)(config &);
  } cases[] = {
      {"no blanks, two keys on one line", u"Video.WindowMode=on;Video.ShowFPS=on",
       [](config &c) { c.VideoFlags = 3; }},
      {"comment after a value", u"Console.MinLevel = 3 // was 1\n", [](config &c) { c.MinLevel = 3; }},
      {"value inside a comment", u"// Console.MinLevel = 3\n", [](config &) {}},
      {"capital language name", u"Language = English\n", [](config &) {}},
      {"german", u"Language = german\n", [](config &c) { c.Language = 3; }},
      {"english", u"Language = english", [](config &c) { c.Language = 1; }},
      {"last line without LF", u"Audio.MusicVolume = 1\nVideo.ScreenWidth = 1024",
       [](config &c) {
         c.MusicVolume = 1;
         c.ScreenWidth = 1024;
       }},
      {"negative number stored as read", u"Audio.SoundVolume = -5\r\n",
       [](config &c) { c.SoundVolume = -5; }},
      {"a key twice takes the last", u"Audio.MusicVolume = 10\nAudio.MusicVolume = 20\n",
       [](config &c) { c.MusicVolume = 20; }},
      {"key without a value", u"Audio.MusicVolume =\nVideo.ScreenHeight\n", [](config &) {}},
      {"key without equals", u"Audio.MusicVolume 50\n", [](config &) {}},
      {"switch given a number", u"Video.WindowMode = 1\n", [](config &) {}},
      {"offset reads as off", u"Console.LogFile = offset\n", [](config &c) { c.Flags = 0; }},
      {"log file off then on", u"Console.LogFile = off\nConsole.LogFile = on\n", [](config &) {}},
      {"unknown keys and stray text", u"Foo = 3\n= = 7\nhello world\nConsole.MaxLevel = 4\n",
       [](config &c) { c.MaxLevel = 4; }},
      // A word's characters may have the values of tokens; the word is
      // skipped whole, so \x07\x03 is not "Console.MinLevel =".
      {"word whose characters look like tokens", u"\x07\x03\x01\x01\x35\n", [](config &) {}},
      {"word over 256 characters", std::u16string(300, u'x') + u"\nAudio.SoundVolume = 7",
       [](config &c) { c.SoundVolume = 7; }},
  };
  // Both sides start from fresh defaults in each round, so one case cannot hide or cause a failure
  // in another.
  for (const auto &rc : cases) {
    config expected = Defaults();
    rc.expect(expected);
    EXPECT_TRUE(Same(Parsed(Utf16Le(rc.text)), expected)) << rc.name;
  }
}

TEST(Config, FileShapes) {
  config expected = Defaults();
  expected.SoundVolume = 12;
  // A file without a byte-order mark loses nothing of its first line.
  EXPECT_TRUE(Same(Parsed(Utf16Le(u"Audio.SoundVolume = 12", false)), expected));
  // A last odd byte is ignored.
  EXPECT_TRUE(Same(Parsed(Utf16Le(u"Audio.SoundVolume = 12") + "x"), expected));
  // Empty and one-byte files change nothing.
  EXPECT_TRUE(Same(Parsed(""), Defaults()));
  // One byte is half a UTF-16 unit, so there is neither a whole mark nor a character to read.
  EXPECT_TRUE(Same(Parsed("\xFF"), Defaults()));
  EXPECT_TRUE(Same(Parsed("\xFF\xFE"), Defaults()));

  // The key stands after 5000 comment lines, so a limit on the number of recorded lines must not
  // end the reading.
  std::u16string many;
  for (int i = 0; i < 5000; ++i)
    many += u"// line\n";
  EXPECT_TRUE(Same(Parsed(Utf16Le(many + u"Audio.SoundVolume = 12")), expected));
}

// Whatever the bytes, reading ends with the settings in some state and no
// fault; the address sanitizer watches the buffers.
TEST(Config, SurvivesGarbage) {
  // A fixed seed gives the same garbage on each run, so a failure can be repeated.
  unsigned seed = 12345;
  for (std::size_t size : {1u, 2u, 3u, 17u, 256u, 4097u, 65536u}) {
    std::string bytes(size, '\0');
    for (char &b : bytes) {
      seed = seed * 1103515245u + 12345u;
      // Bits 16 to 23 are taken because the low bits of such a generator repeat after very short
      // periods.
      b = static_cast<char>(seed >> 16);
    }
    config c = Defaults();
    EXPECT_EQ(c.Parse(bytes.data(), bytes.size()), RES_Ok) << size;
  }
  // The text ends at a 0 unit.
  std::string cut =
      Utf16Le(std::u16string(u"Audio.SoundVolume = 12") + char16_t(0) + u"Audio.MusicVolume = 5");
  // The volume before the 0 unit is read as 12, while the music volume after it keeps its default
  // of 90.
  config expected = Defaults();
  expected.SoundVolume = 12;
  EXPECT_TRUE(Same(Parsed(cut), expected));
}

// The values in this text are the ones SetDefaults gives, with Language 2 written as russian. A
// change to a default or to the layout written by Format has to be made here too.
const char CFG_DefaultText[] = "\n"
                               "///////////////////////\n"
                               "//   Console Options\n"
                               "///////////////////////\n"
                               "Console.MinLevel = 0\n"
                               "Console.MaxLevel = 10\n"
                               "Console.LogFile = on\n"
                               "\n"
                               "///////////////////////\n"
                               "//   Language Options\n"
                               "///////////////////////\n"
                               "Language = russian\n"
                               "\n"
                               "///////////////////////\n"
                               "//   Audio Options\n"
                               "///////////////////////\n"
                               "Audio.SoundVolume = 90\n"
                               "Audio.MusicVolume = 90\n"
                               "\n"
                               "/////////////////////\n"
                               "//   Video Options\n"
                               "/////////////////////\n"
                               "Video.WindowMode = off\n"
                               "Video.ScreenWidth = 800\n"
                               "Video.ScreenHeight = 600\n"
                               "Video.ShowFPS = off\n";

TEST(Config, FormatIsByteExact) {
  // The range constructor widens the ASCII characters one by one, and the -1 leaves out the
  // terminating zero, which Format does not write.
  std::u16string text(CFG_DefaultText, CFG_DefaultText + sizeof CFG_DefaultText - 1);
  EXPECT_EQ(Defaults().Format(), Utf16Le(text));

  config c = Defaults();
  c.Language = 7; // anything unknown is written as russian
  // Bit 0 is clear here, so the log file must be written as off although another bit of Flags is
  // set.
  c.Flags = 0x40;
  c.VideoFlags = 3;
  std::string bytes = c.Format();
  // The byte-order mark stands only at the start of the output, so a line searched for in the
  // middle is encoded without it.
  std::string expect = Utf16Le(std::u16string(u"Language = russian\n"), false);
  EXPECT_NE(bytes.find(expect), std::string::npos);
  EXPECT_NE(bytes.find(Utf16Le(u"Console.LogFile = off\n", false)), std::string::npos);
  EXPECT_NE(bytes.find(Utf16Le(u"Video.WindowMode = on\n", false)), std::string::npos);
  EXPECT_NE(bytes.find(Utf16Le(u"Video.ShowFPS = on\n", false)), std::string::npos);
}

// The values lie at or beyond the usual limits: both ends of int, a volume of 250 and a height of
// 0. Format and Parse must carry them unclamped.
TEST(Config, WrittenTextReadsBackTheSameRecord) {
  config original;
  original.MinLevel = -3;
  original.MaxLevel = 2147483647;
  original.Flags = 0;
  original.Language = 3;
  original.SoundVolume = 250;
  original.MusicVolume = 0;
  original.VideoFlags = 2;
  // Written as a subtraction because 2147483648 does not fit an int, so the lowest int cannot be
  // written as one negated int literal.
  original.ScreenWidth = -2147483647 - 1;
  original.ScreenHeight = 0;
  std::string bytes = original.Format();
  // The nine fields of the original all differ from these defaults, so a key that is not written
  // or not read shows up as a difference.
  config back = Defaults();
  ASSERT_EQ(back.Parse(bytes.data(), bytes.size()), RES_Ok);
  EXPECT_TRUE(Same(back, original));

  for (int language : {1, 2, 3}) {
    config c = Defaults();
    c.Language = language;
    c.VideoFlags = 1;
    bytes = c.Format();
    // This record is not given SetDefaults, so its settings have to come from the text that was
    // read.
    config r;
    r.Parse(bytes.data(), bytes.size());
    EXPECT_TRUE(Same(r, c)) << language;
  }
}

// Volumes are held between 0 and 100, so -5 is used as 0 and 101 as 100. A width or height of 0 or
// -5 falls back to 800 or 600, 50 is used as it is, and 100000 is cut to 8192.
TEST(Config, ValuesAreClampedWhereUsed) {
  struct clamp_case {
    int stored;
    int volume;
    int width;
    int height;
  } cases[] = {
      {-5, 0, 800, 600}, {0, 0, 800, 600}, {50, 50, 50, 50}, {101, 100, 101, 101}, {100000, 100, 8192, 8192},
  };
  for (const auto &cc : cases) {
    config c = Defaults();
    c.SoundVolume = c.MusicVolume = c.ScreenWidth = c.ScreenHeight = cc.stored;
    EXPECT_EQ(c.SoundVolumeUsed(), cc.volume) << cc.stored;
    EXPECT_EQ(c.MusicVolumeUsed(), cc.volume) << cc.stored;
    EXPECT_EQ(c.ScreenWidthUsed(), cc.width) << cc.stored;
    EXPECT_EQ(c.ScreenHeightUsed(), cc.height) << cc.stored;
    EXPECT_EQ(c.SoundVolume, cc.stored); // the stored value is written back as read
  }
}

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

TEST(ConfigFile, LoadAndSave) {
  testing_support::temp_dir dir;
  // Declared after dir and so destroyed before it. Keep this order, so that the directory is not
  // taken away while it is still the current one.
  testing_support::scoped_cwd cwd(dir.Path());
  config c = Defaults();
  // A name that is not there gives RES_NoFile, which differs from the RES_Fail of a refused file,
  // and the record stays as it was.
  EXPECT_EQ(c.Load("config.ini"), RES_NoFile);
  EXPECT_TRUE(Same(c, Defaults()));

  c.SoundVolume = 33;
  c.VideoFlags = 1;
  ASSERT_EQ(c.Save("config.ini"), RES_Ok);
  EXPECT_EQ(ReadFileBytes(dir.File("config.ini")), c.Format());
  // Save writes under this second name first, and after a success nothing of it may stay behind.
  EXPECT_FALSE(std::filesystem::exists(dir.File("config.ini.tmp")));
  config back = Defaults();
  ASSERT_EQ(back.Load("CONFIG.INI"), RES_Ok); // names resolve in any case
  EXPECT_TRUE(Same(back, c));

  // Too large to be a config file: refused, nothing changes.
  ASSERT_TRUE(WriteFileBytes(dir.File("big.ini"), std::string(config::CFG_MaxFileSize + 2, 'a')));
  config big = Defaults();
  EXPECT_EQ(big.Load("big.ini"), RES_Fail);
  EXPECT_TRUE(Same(big, Defaults()));
}

// Returning false makes the write fail, so the save breaks off at its very first write.
bool FailWrites(int, std::size_t) {
  return false;
}

// A save that fails part way leaves the config.ini that was there.
TEST(ConfigFile, FailedSaveKeepsTheOldFile) {
  testing_support::temp_dir dir;
  testing_support::scoped_cwd cwd(dir.Path());
  const std::string old = "old settings";
  ASSERT_TRUE(WriteFileBytes(dir.File("config.ini"), old));
  config c = Defaults();

  platform::SetHostWriteHook(FailWrites);
  EXPECT_EQ(c.Save("config.ini"), RES_Fail);
  // The hook is taken out before the checks, since it would also fail later writes in the same
  // process.
  platform::SetHostWriteHook(nullptr);
  EXPECT_EQ(ReadFileBytes(dir.File("config.ini")), old);
  EXPECT_FALSE(std::filesystem::exists(dir.File("config.ini.tmp")));

  // A directory now occupies the temporary name, so the save cannot even open its file. That gives
  // RES_NoFile, where a failed write gave RES_Fail, and config.ini again stays untouched.
  std::filesystem::create_directory(dir.File("config.ini.tmp")); // cannot be created
  EXPECT_EQ(c.Save("config.ini"), RES_NoFile);
  EXPECT_EQ(ReadFileBytes(dir.File("config.ini")), old);
}

} // namespace
