#include "platform/host_file.h"
#include "tests/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace platform;
using testing_support::ReadFileBytes;
using testing_support::scoped_cwd;
using testing_support::temp_dir;
using testing_support::WriteFileBytes;

TEST(HostFile, RenameReplacesAndTimesAreFileTimes) {
  temp_dir dir;
  scoped_cwd cwd(dir.Path());
  ASSERT_TRUE(WriteFileBytes(dir.File("a.bin"), "new"));
  ASSERT_TRUE(WriteFileBytes(dir.File("B.bin"), "old"));
  // The target must match the existing B.bin; a new file beside it would leave "old" there.
  EXPECT_TRUE(HostRename("a.bin", "b.BIN"));
  EXPECT_EQ(ReadFileBytes(dir.File("B.bin")), "new");
  EXPECT_FALSE(HostExists("a.bin"));
  int h = HostOpen("b.bin", HOST_Read);
  std::uint64_t t = 0;
  ASSERT_TRUE(HostWriteTime(h, &t));
  HostClose(h);
  // 2020-01-01 in 100 ns units since 1601 lies well before now.
  EXPECT_GT(t, FileTimeFromDate(2020, 1, 1, 0, 0, 0));
  EXPECT_EQ(FileTimeFromDate(1601, 1, 1, 0, 0, 0), 0u);
  // 134774 days of 86400 seconds, times 10,000,000 units a second.
  EXPECT_EQ(FileTimeFromDate(1970, 1, 1, 0, 0, 0), 116444736000000000ull);
  // Months past December carry into the next year.
  EXPECT_EQ(FileTimeFromDate(2000, 13, 1, 0, 0, 0), FileTimeFromDate(2001, 1, 1, 0, 0, 0));
  EXPECT_TRUE(HostDelete("B.BIN"));
  EXPECT_FALSE(HostExists("b.bin"));
  std::vector<std::string> names;
  // An empty list also means that "." and ".." are left out.
  EXPECT_TRUE(HostListDirectory(".", &names));
  EXPECT_TRUE(names.empty());
}

TEST(HostFile, LocalDatesTakeTheTimeZone) {
  const char *old = std::getenv("TZ");
  // Copied now, because setenv may invalidate the pointer getenv returned.
  std::string saved = old ? old : "";
  setenv("TZ", "XST5", 1); // five hours behind universal time, no summer time
  tzset();
  std::uint64_t local = FileTimeFromLocalDate(2021, 3, 4, 10, 20, 30);
  std::uint64_t universal = FileTimeFromDate(2021, 3, 4, 15, 20, 30);
  // Out of range fields carry the same way in both.
  std::uint64_t carried = FileTimeFromLocalDate(2020, 13, 32, 24, 0, 0);
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  EXPECT_EQ(local, universal);
  // Month 13 gives January 2021, day 32 gives 1 February, hour 24 gives 2 February, and the zone
  // adds five hours.
  EXPECT_EQ(carried, FileTimeFromDate(2021, 2, 2, 5, 0, 0));
}

// The save-game list: the plain files matching the pattern, in name order,
// each with a file time of this era.
TEST(HostFile, ListFilesMatchesThePatternInNameOrder) {
  temp_dir dir;
  for (const char *name : {"b.sav", "A.SAV", "c.txt", "notes.sav.txt", "a.sav"})
    ASSERT_TRUE(WriteFileBytes(dir.File(name), "x"));
  ASSERT_TRUE(HostMakeDirectory(dir.File("folder.sav").c_str()));
  std::vector<host_file_entry> files{{"stale", 1}};
  ASSERT_TRUE(HostListFiles(dir.Path().c_str(), "*.sav", &files));
  std::vector<std::string> names;
  for (const host_file_entry &f : files) {
    names.push_back(f.Name);
    EXPECT_GT(f.Created, FileTimeFromDate(2020, 1, 1, 0, 0, 0)) << f.Name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"A.SAV", "a.sav", "b.sav"}));
  EXPECT_FALSE(HostListFiles(dir.File("missing").c_str(), "*.sav", &files));
  EXPECT_TRUE(files.empty());

  struct match {
    const char *Name, *Pattern;
    bool Matches;
  } cases[] = {
      {"x.sav", "*.sav", true},
      {".sav", "*.sav", true},
      {"x.sav.bak", "*.sav", false},
      {"x.sa", "*.sav", false},
      {"abc", "a?c", true},
      {"ac", "a?c", false},
      {"a.b.sav", "*.*.sav", true},
      {"anything", "*", true},
      {"", "*", true},
      {"a", "", false},
  };
  for (const match &m : cases)
    EXPECT_EQ(HostNameMatches(m.Name, m.Pattern), m.Matches) << m.Name << " " << m.Pattern;
}
