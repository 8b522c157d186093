#include "platform/process_barrier.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

namespace {

TEST(ProcessBarrier, RunsWhenEnabledAndLeavesErrno) {
  // It runs inside the global operator new and delete: a caller's errno
  // survives them.
  errno = ERANGE;
  bool enabled = EnableProcessBarrier();
  EXPECT_EQ(errno, ERANGE);
  EXPECT_EQ(EnableProcessBarrier(), enabled);
  std::thread other([] { std::this_thread::yield(); });
  errno = EDOM;
  EXPECT_EQ(ProcessBarrier(), enabled);
  EXPECT_EQ(errno, EDOM);
  other.join();
}

} // namespace
