// The sanitizer run checks every process for leaks at its end: a block of
// the program's own left behind fails the process with a report naming where
// it was allocated (the suppressions, tools/lsan.supp, hold system libraries
// only), and libraries closed at run time stay mapped so that the reports
// can name them. These tests run in the sanitizer build only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

#include "tests/testing/child_process.h"
#include "tests/testing/temp_dir.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool LEAK_Checked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool LEAK_Checked = true;
#else
constexpr bool LEAK_Checked = false;
#endif
#else
constexpr bool LEAK_Checked = false;
#endif

constexpr char LEAK_ChildVariable[] = "TARMO_PLANTED_LEAK";

// A block no pointer holds once this returns.
__attribute__((noinline)) void PlantedLeak() {
  int *volatile block = new int[8];
  block[0] = 1;
  block = nullptr;
}

std::string OwnPath() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, std::size_t(n)) : std::string();
}

TEST(SanitizerRun, ABlockOfTheProgramsLeftBehindFailsTheProcessAndIsNamed) {
  if (std::getenv(LEAK_ChildVariable)) {
    PlantedLeak();
    return;
  }
  if (!LEAK_Checked) GTEST_SKIP() << "not the sanitizer build";
  // This test again in a process of its own, with the environment of this
  // one (the sanitizer run's options and suppressions), leaking there.
  testing_support::temp_dir dir;
  testing_support::child_process child;
  ASSERT_TRUE(child.Start(
      {OwnPath(), "--gtest_filter=SanitizerRun.ABlockOfTheProgramsLeftBehindFailsTheProcessAndIsNamed"},
      {std::string(LEAK_ChildVariable) + "=1"}, {}, {}, dir.File("out")));
  const int code = child.Wait(60000);
  const std::string out = testing_support::ReadFileBytes(dir.File("out"));
  EXPECT_NE(code, 0) << out;
  EXPECT_NE(out.find("LeakSanitizer: detected memory leaks"), std::string::npos) << out;
  EXPECT_NE(out.find("PlantedLeak"), std::string::npos) << out;
}

TEST(SanitizerRun, ALibraryClosedAtRunTimeStaysLoaded) {
  if (!LEAK_Checked) GTEST_SKIP() << "not the sanitizer build";
  // The library SDL opens for the window's renderer, which no test program
  // links.
  void *first = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!first) GTEST_SKIP() << "libGL.so.1 is not installed";
  EXPECT_EQ(dlclose(first), 0);
  void *again = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  EXPECT_EQ(again, first);
}

} // namespace
