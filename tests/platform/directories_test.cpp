/*
 * Checks the platform layer's executable path and current directory against what std::filesystem
 * says about real directories. The current directory belongs to the whole process, so the tests
 * that change it declare a temp_dir first and a scoped_cwd after it: locals are destroyed in
 * reverse order, and the scoped_cwd goes first.
 */
#include "platform/directories.h"

#include "tests/testing/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

TEST(Directories, ExecutablePathIsTheRealPathOfThisProgram) {
  std::string path = platform::ExecutablePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  EXPECT_EQ(std::filesystem::path(path).filename(), "test_platform");
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(Directories, CurrentDirectoryFollowsSetEvenForLongPaths) {
  testing_support::temp_dir dir;
  // Far beyond 128 characters: nothing in the path handling may be sized
  // for short paths.
  std::string deep = dir.Path();
  // Six names of 60 letters, each with its slash, add 366 characters, while no single name exceeds
  // the usual limit of 255.
  for (int i = 0; i < 6; ++i)
    deep += "/" + std::string(60, char('a' + i));
  std::filesystem::create_directories(deep);
  testing_support::scoped_cwd keep(dir.Path());

  ASSERT_TRUE(platform::SetCurrentDirectory(deep));
  EXPECT_EQ(platform::CurrentDirectory(), std::filesystem::canonical(deep).string());
  // A refused change must leave the directory as it was, which the last check confirms.
  EXPECT_FALSE(platform::SetCurrentDirectory(deep + "/absent"));
  EXPECT_FALSE(platform::SetCurrentDirectory(""));
  EXPECT_EQ(platform::CurrentDirectory(), std::filesystem::canonical(deep).string());
}

TEST(Directories, SetTakesWindowsStyleNamesInAnyCase) {
  testing_support::temp_dir dir;
  std::filesystem::create_directories(dir.File("Data/Worlds"));
  testing_support::scoped_cwd keep(dir.Path());
  ASSERT_TRUE(platform::SetCurrentDirectory("data\\worlds"));
  EXPECT_EQ(platform::CurrentDirectory(), std::filesystem::canonical(dir.File("Data/Worlds")).string());
}
