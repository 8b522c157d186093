/*
 * Tests the lock file by which one running copy of the program keeps out another. Acquire takes a
 * name and a directory, or picks the directory itself, and answers acquired, held elsewhere or
 * error; Release lets the next holder in. The name and the directory together decide which lock is
 * meant.
 */
#include "platform/instance_lock.h"

#include "tests/testing/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

using platform::instance_lock;

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstLetsGo) {
  testing_support::temp_dir dir;
  instance_lock first, second;
  ASSERT_EQ(first.Acquire("TarmolindeDwerlipo", dir.Path()), instance_lock::LOCK_Acquired);
  EXPECT_EQ(first.Path(), dir.File("TarmolindeDwerlipo.lock"));
  // flock locks belong to the open file, so a second open in the same
  // process stands for a second copy of the program.
  EXPECT_EQ(second.Acquire("TarmolindeDwerlipo", dir.Path()), instance_lock::LOCK_HeldElsewhere);
  EXPECT_FALSE(second.Held());

  first.Release();
  // The object that was refused can simply try again.
  EXPECT_EQ(second.Acquire("TarmolindeDwerlipo", dir.Path()), instance_lock::LOCK_Acquired);
}

TEST(InstanceLock, DifferentDirectoriesDoNotCollide) {
  testing_support::temp_dir a, b;
  instance_lock first, second;
  EXPECT_EQ(first.Acquire("TarmolindeDwerlipo", a.Path()), instance_lock::LOCK_Acquired);
  EXPECT_EQ(second.Acquire("TarmolindeDwerlipo", b.Path()), instance_lock::LOCK_Acquired);
}

TEST(InstanceLock, MissingDirectoryIsAnErrorWithAReason) {
  testing_support::temp_dir dir;
  instance_lock lock;
  EXPECT_EQ(lock.Acquire("TarmolindeDwerlipo", dir.File("absent")), instance_lock::LOCK_Error);
  // The message has to contain the path that failed, not just a general reason.
  EXPECT_NE(lock.Error().find("absent"), std::string::npos);
  EXPECT_FALSE(lock.Held());
}

TEST(InstanceLock, DefaultPlaceIsTheRuntimeDirectoryElseAPerUserFileInTmp) {
  // Each test runs in a process of its own, so the environment is ours.
  testing_support::temp_dir runtime;
  setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
  instance_lock inRuntime;
  // With no directory passed, Acquire goes by the environment as it is at this call.
  ASSERT_EQ(inRuntime.Acquire("TarmolindeDwerlipo"), instance_lock::LOCK_Acquired);
  EXPECT_EQ(inRuntime.Path(), runtime.File("TarmolindeDwerlipo.lock"));

  unsetenv("XDG_RUNTIME_DIR");
  // The process id keeps test runs apart in the shared /tmp, and the user id keeps users apart:
  // process 4321 of user 1000 gets /tmp/tarmo-lock-test-4321-1000.lock.
  std::string name = "tarmo-lock-test-" + std::to_string(getpid());
  instance_lock inTmp;
  ASSERT_EQ(inTmp.Acquire(name), instance_lock::LOCK_Acquired);
  EXPECT_EQ(inTmp.Path(), "/tmp/" + name + "-" + std::to_string(getuid()) + ".lock");
  inTmp.Release();
  // No temp_dir cleans up here, and Path still names the file after Release.
  std::remove(inTmp.Path().c_str());
}
