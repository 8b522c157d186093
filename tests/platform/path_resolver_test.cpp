/*
 * Checks that ResolvePath turns names with backslashes and any letter case into the spelling found
 * on disk, and that HostOpen and HostMakeDirectory take the same names. Each test makes its own
 * temp_dir the current directory through scoped_cwd, so relative names meet only what the test
 * wrote. The scoped_cwd is declared after the temp_dir and is therefore destroyed before it; keep
 * that order.
 */
#include "platform/host_file.h"
#include "platform/path_resolver.h"
#include "tests/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;
using testing_support::ReadFileBytes;
using testing_support::scoped_cwd;
using testing_support::temp_dir;
using testing_support::WriteFileBytes;

TEST(PathResolver, WindowsNameFindsFileInAnyCase) {
  temp_dir dir;
  std::filesystem::create_directories(dir.File("DATA/Scripts"));
  ASSERT_TRUE(WriteFileBytes(dir.File("DATA/Scripts/interface.LUA"), "lua"));
  scoped_cwd cwd(dir.Path());
  EXPECT_EQ(ResolvePath("data\\scripts\\Interface.lua"), "DATA/Scripts/interface.LUA");
  // Two backslashes in a row count as one separator, so the result has a single slash there.
  EXPECT_EQ(ResolvePath("data/SCRIPTS\\\\interface.lua"), "DATA/Scripts/interface.LUA");
  // The "." and ".." parts stay in the result; only the real names around them are matched.
  EXPECT_EQ(ResolvePath(".\\Data\\..\\data\\scripts"), "./DATA/../DATA/Scripts");
  // Absolute host paths go through, matched the same way.
  EXPECT_EQ(ResolvePath((dir.Path() + "/data/scripts/INTERFACE.lua").c_str()),
            dir.Path() + "/DATA/Scripts/interface.LUA");
  int h = HostOpen("Data\\Scripts\\Interface.Lua", HOST_Read);
  ASSERT_GE(h, 0);
  char buf[3];
  EXPECT_EQ(HostRead(h, buf, 3), 3);
  EXPECT_TRUE(HostClose(h));
}

TEST(PathResolver, NewNamesKeepTheirSpellingBelowExistingFolders) {
  temp_dir dir;
  std::filesystem::create_directories(dir.File("Save"));
  scoped_cwd cwd(dir.Path());
  EXPECT_EQ(ResolvePath("save\\QuickSave.sav"), "Save/QuickSave.sav");
  // Nothing matches "nothere", so the rest of the name keeps its letters and only the separators
  // change.
  EXPECT_EQ(ResolvePath("nothere\\Sub\\File.TXT"), "nothere/Sub/File.TXT");
  int h = HostOpen("save\\QuickSave.sav", HOST_CreateAlways);
  ASSERT_GE(h, 0);
  HostClose(h);
  EXPECT_TRUE(std::filesystem::exists(dir.File("Save/QuickSave.sav")));
  EXPECT_TRUE(HostMakeDirectory("save\\Slots"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("Save/Slots")));
  EXPECT_EQ(ResolvePath(""), "");
  EXPECT_EQ(ResolvePath(nullptr), "");
}

TEST(PathResolver, CacheSeesFilesAddedAndRemovedLater) {
  temp_dir dir;
  scoped_cwd cwd(dir.Path());
  EXPECT_EQ(ResolvePath("readme.txt"), "readme.txt"); // fills the cache with an empty listing
  ASSERT_TRUE(WriteFileBytes(dir.File("ReadMe.TXT"), "x"));
  EXPECT_EQ(ResolvePath("readme.txt"), "ReadMe.TXT");
  std::filesystem::remove(dir.File("ReadMe.TXT"));
  // Same name in a third spelling: an answer remembered from the earlier lookup would still be
  // "ReadMe.TXT".
  ASSERT_TRUE(WriteFileBytes(dir.File("README.txt"), "y"));
  EXPECT_EQ(ResolvePath("readme.txt"), "README.txt");
}

TEST(PathResolver, CyrillicLettersMatchAcrossCase) {
  temp_dir dir;
  // "\xD4\xC0\xC9\xCB" is an upper-case Windows-1251 word, "\xF4\xE0\xE9\xEB" its lower case.
  ASSERT_TRUE(WriteFileBytes(dir.File("\xD4\xC0\xC9\xCB.txt"), "x"));
  scoped_cwd cwd(dir.Path());
  EXPECT_EQ(ResolvePath("\xF4\xE0\xE9\xEB.TXT"), "\xD4\xC0\xC9\xCB.txt");
  // The literals are split because a hex escape takes every hex digit after it, and "Ab" would be
  // read as part of it. This pair lies 0x10 apart, not 0x20 like 0xD4 and 0xF4 above, so one fixed
  // offset cannot match both.
  EXPECT_TRUE(SameNameIgnoringCase("\xA8"
                                   "Ab",
                                   "\xB8"
                                   "aB"));
  EXPECT_FALSE(SameNameIgnoringCase("abc", "abd"));
}
