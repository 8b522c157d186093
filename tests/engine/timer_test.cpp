#include "engine/timer.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TimerList, FirstFreeIdSkipsTakenIds) {
  struct row {
    std::vector<int> ids;
    int expected;
  };
  const row rows[] = {
      {{}, 1000},
      {{1000, 1001}, 1002},
      {{1001}, 1000},
      {{1002, 1001, 1000}, 1003}, // a clash found late restarts the walk
      {{5, 999, 1000}, 1001},
  };
  platform::fake_clock clock;
  for (const row &r : rows) {
    timer_list timers;
    for (int id : r.ids)
      ASSERT_TRUE(timers.Add(id, 32.0));
    EXPECT_EQ(timers.FirstFreeId(), r.expected) << ::testing::PrintToString(r.ids);
  }
}

TEST(TimerList, DuplicateAndMissingIds) {
  platform::fake_clock clock;
  timer_list timers;
  ASSERT_TRUE(timers.Add(1000, 32.0));
  clock.AdvanceMs(500);
  // The second timer with the same id is refused; the first keeps its rate
  // and its start.
  EXPECT_FALSE(timers.Add(1000, 1.0));
  EXPECT_EQ(timers.Size(), 1u);
  EXPECT_EQ(timers.Elapsed(1000), 16);

  EXPECT_EQ(timers.Elapsed(7), -1);
  EXPECT_FALSE(timers.Reset(7));
  EXPECT_FALSE(timers.Remove(7));
  EXPECT_TRUE(timers.Remove(1000));
  EXPECT_EQ(timers.Elapsed(1000), -1);
}

TEST(Timer, CountsWholeUnitsSinceReset) {
  platform::fake_clock clock(123456789);
  timer t(1, 24.0); // 41666 ticks of the 1 MHz fake counter per unit
  EXPECT_EQ(t.TicksPerUnit, 41666);
  clock.AdvanceMicroseconds(41665);
  EXPECT_EQ(t.Elapsed(), 0);
  clock.AdvanceMicroseconds(1);
  EXPECT_EQ(t.Elapsed(), 1);
  EXPECT_EQ(t.Units, 1);
  clock.AdvanceMicroseconds(41666 * 99);
  EXPECT_EQ(t.Elapsed(), 100);
  t.Reset();
  EXPECT_EQ(t.Units, 0);
  EXPECT_EQ(t.Elapsed(), 0);
}

TEST(Timer, RateAboveTheCounterFrequencyDoesNotDivideByZero) {
  platform::fake_clock clock;
  timer t(1, 1e9);
  clock.AdvanceMicroseconds(5);
  EXPECT_EQ(t.Elapsed(), 5);
}

TEST(DeltaTimer, DeltaAcrossUnitBoundaries) {
  platform::fake_clock clock;
  timer_list timers;
  ASSERT_TRUE(timers.Add(1000, 32.0)); // 31250 us per unit
  delta_timer main;
  main.Init(timers, 1000);
  EXPECT_EQ(main.Last, 0);

  clock.AdvanceMicroseconds(20000);
  EXPECT_EQ(main.Delta(), 0);
  clock.AdvanceMicroseconds(10000); // 30000: still inside the first unit
  EXPECT_EQ(main.Delta(), 0);
  clock.AdvanceMicroseconds(2000); // 32000: the boundary at 31250 passed
  EXPECT_EQ(main.Delta(), 1);
  clock.AdvanceMicroseconds(1000);
  EXPECT_EQ(main.Delta(), 0);
  // Several units at once, and nothing lost or counted twice over many calls.
  clock.AdvanceMicroseconds(31250 * 3);
  EXPECT_EQ(main.Delta(), 3);
  int total = 4;
  for (int i = 0; i < 1000; ++i) {
    clock.AdvanceMicroseconds(7777);
    total += main.Delta();
  }
  EXPECT_EQ(total, static_cast<int>(clock.Microseconds() / 31250));
}

TEST(DeltaTimer, ResetCountsFromZeroAndDropsTheTimeBefore) {
  platform::fake_clock clock;
  timer_list timers;
  ASSERT_TRUE(timers.Add(1000, 32.0));
  delta_timer main;
  main.Init(timers, 1000);
  clock.AdvanceMs(10000); // time spent inactive
  main.Reset();
  EXPECT_EQ(main.Last, 0);
  EXPECT_EQ(main.Delta(), 0);
  clock.AdvanceMicroseconds(31250 * 2);
  EXPECT_EQ(main.Delta(), 2);

  // Bound to an id that is not (yet) a timer: the reset finds nothing.
  delta_timer unbound;
  unbound.Init(timers, 4242);
  unbound.Reset();
  EXPECT_EQ(timers.Elapsed(1000), 2);
}

TEST(DeltaTimer, InitTakesTheTimersCurrentCount) {
  platform::fake_clock clock;
  timer_list timers;
  ASSERT_TRUE(timers.Add(1000, 32.0));
  clock.AdvanceMicroseconds(31250 * 5);
  delta_timer late;
  late.Init(timers, 1000);
  EXPECT_EQ(late.Last, 5);
  EXPECT_EQ(late.Delta(), 0);
}

} // namespace
