/*
 * Feeds a window that needs no screen with events, a quit and a termination request, and checks
 * what Peek and Get make of them. Get fetches an event and Dispatch hands it to the procedure;
 * when Get returns false, Starved tells an empty queue from a quit. The termination request is
 * kept outside the window, so the fixture clears it around each test.
 */
#include "platform/headless_window.h"
#include "platform/termination.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
std::vector<int> Seen;
intptr_t Record(const platform::window_event &e) {
  Seen.push_back(e.Type);
  return 7;
}
} // namespace

class HeadlessWindow : public ::testing::Test {
protected:
  void SetUp() override {
    Seen.clear();
    platform::ClearTermination();
    ASSERT_TRUE(Window.Create({"Tarmolinde", 800, 600, true, Record}));
  }
  void TearDown() override { platform::ClearTermination(); }
  platform::headless_window Window;
};

TEST_F(HeadlessWindow, DestroyReachesTheProcedureOnce) {
  EXPECT_TRUE(Window.Exists());
  Window.Destroy();
  Window.Destroy();
  EXPECT_FALSE(Window.Exists());
  EXPECT_EQ(Seen, std::vector<int>{platform::WE_Destroy});
}

TEST_F(HeadlessWindow, QuitOutranksWaitingMessagesAndEndsGet) {
  platform::window_event e;
  Window.PushActivate(false);
  ASSERT_TRUE(Window.Get(e));
  EXPECT_EQ(e.Type, platform::WE_Activate);
  EXPECT_EQ(e.Param, 0);
  EXPECT_EQ(Window.Dispatch(e), 7);

  Window.PushActivate(true);
  Window.PostQuit();
  // Peek is also true for a quit, so it does not promise that Get will deliver an event.
  EXPECT_TRUE(Window.Peek());
  EXPECT_FALSE(Window.Get(e));
  EXPECT_FALSE(Window.Starved);
}

TEST_F(HeadlessWindow, TerminationIsDeliveredOnce) {
  platform::RequestTermination();
  platform::window_event e;
  // Peeking does not use the request up; Get does.
  EXPECT_TRUE(Window.Peek());
  ASSERT_TRUE(Window.Get(e));
  EXPECT_EQ(e.Type, platform::WE_Terminate);
  EXPECT_FALSE(Window.Peek());
  // Nothing left to wait for: the headless window ends instead of hanging.
  EXPECT_FALSE(Window.Get(e));
  EXPECT_TRUE(Window.Starved);
}

TEST_F(HeadlessWindow, WaitHookFeedsTheQueue) {
  // The queue starts empty, so Get calls the hook once and returns the event pushed there.
  Window.OnWait = [](platform::headless_window &w) { w.Push({platform::WE_Close, 0}); };
  platform::window_event e;
  ASSERT_TRUE(Window.Get(e));
  EXPECT_EQ(e.Type, platform::WE_Close);
  EXPECT_EQ(Window.Waits, 1);
}
