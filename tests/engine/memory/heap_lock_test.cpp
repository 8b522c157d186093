#include "engine/memory/heap_lock.h"

#include "platform/process_barrier.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

bool Yes() {
  return true;
}
bool No() {
  return false;
}

std::atomic<int> BarrierCalls{0};
bool CountedNo() {
  ++BarrierCalls;
  return false;
}

// Fails its first few calls, then works.
std::atomic<int> FailuresLeft{0};
bool FailsAWhile() {
  return FailuresLeft.load() > 0 ? (--FailuresLeft, false) : ProcessBarrier();
}

// A lock and what it guards. Round() holds the lock for a while and reads
// and writes the guarded words without read-modify-write instructions (those
// would fence the holder's stores themselves), so that two threads inside
// show up as a changed holder or a lost count. With Quick set, a round
// comes in as the heap does: the owner's quick way first, lock() when that
// answers no.
struct guarded {
  explicit guarded(const heap_lock_barrier &barrier) : Lock(barrier) {}
  guarded() = default;

  void Round(int me = 1) {
    if (Quick && Lock.TryOwner()) {
      Inside(me);
      Lock.OwnerRelease();
      return;
    }
    std::lock_guard<heap_lock> hold(Lock);
    Inside(me);
  }

  void Inside(int me) {
    if (Holder.load(std::memory_order_relaxed) != 0) Overlaps.store(true, std::memory_order_relaxed);
    Holder.store(me, std::memory_order_relaxed);
    long c = Count.load(std::memory_order_relaxed);
    for (int i = 0; i < 256; ++i)
      if (Holder.load(std::memory_order_relaxed) != me) Overlaps.store(true, std::memory_order_relaxed);
    Count.store(c + 1, std::memory_order_relaxed);
    Holder.store(0, std::memory_order_relaxed);
  }

  heap_lock Lock;
  bool Quick = false;
  std::atomic<long> Count{0};
  std::atomic<int> Holder{0};
  std::atomic<bool> Overlaps{false};
};

constexpr int LOCK_Others = 4;
constexpr int LOCK_OtherRounds = 3000;
constexpr int LOCK_OwnerRounds = 20000;

// The calling thread (the lock's owner) and LOCK_Others threads take the lock
// together; the owner goes on until the others are done. The owner's rounds.
long Contend(guarded &g) {
  std::atomic<int> running{LOCK_Others};
  std::vector<std::thread> others;
  for (int t = 0; t < LOCK_Others; ++t)
    others.emplace_back([&g, &running, t] {
      for (int i = 0; i < LOCK_OtherRounds; ++i)
        g.Round(t + 2);
      --running;
    });
  long rounds = 0;
  while (rounds < LOCK_OwnerRounds || running.load()) {
    g.Round();
    ++rounds;
  }
  for (std::thread &t : others)
    t.join();
  return rounds;
}

struct barrier_case {
  const char *Name;
  heap_lock_barrier Barrier;
  bool BiasedAfter; // after another thread took the lock
};

const barrier_case LOCK_BarrierCases[] = {
    {"the system's barrier", {EnableProcessBarrier, ProcessBarrier}, EnableProcessBarrier()},
    // No owner: everyone queues on the flag, and no barrier is asked for.
    {"no barrier", {No, CountedNo}, false},
    // The barrier fails after the owner was chosen: the owner gives the
    // bias up when it next comes by.
    {"a barrier that fails", {Yes, No}, false},
};

TEST(HeapLock, OneThreadInsideUnderContention) {
  for (bool quick : {false, true})
    for (const barrier_case &c : LOCK_BarrierCases) {
      SCOPED_TRACE(c.Name);
      SCOPED_TRACE(quick ? "the owner's quick way first" : "lock() only");
      BarrierCalls = 0;
      guarded g(c.Barrier);
      g.Quick = quick;
      long ownerRounds = Contend(g);
      EXPECT_FALSE(g.Overlaps.load());
      EXPECT_EQ(g.Count.load(), ownerRounds + LOCK_Others * LOCK_OtherRounds);
      EXPECT_EQ(g.Lock.Biased(), c.BiasedAfter);
      EXPECT_EQ(BarrierCalls.load(), 0);
      // Once the bias is gone the lock goes on working for everyone.
      g.Round();
      std::thread([&] { g.Round(); }).join();
      EXPECT_EQ(g.Count.load(), ownerRounds + LOCK_Others * LOCK_OtherRounds + 2);
    }
}

TEST(HeapLock, TakenThroughTheBarrierByAThreadThatDidNotMakeIt) {
  if (!EnableProcessBarrier()) GTEST_SKIP() << "no process barrier on this system";
  // Made on another thread: this one is not the owner, yet takes it.
  std::unique_ptr<guarded> g;
  std::thread([&] { g = std::make_unique<guarded>(); }).join();
  EXPECT_TRUE(g->Lock.Biased());
  for (int i = 0; i < 100; ++i)
    g->Round();
  EXPECT_EQ(g->Count.load(), 100);
  EXPECT_TRUE(g->Lock.Biased());
}

// The owner (the calling thread) holds g's lock while another thread comes
// for it; that thread must stay out. The owner has released the lock when
// this returns; the other thread sets entered once it got in.
std::thread ComeWhileHeld(guarded &g, std::atomic<bool> &entered) {
  bool quick = g.Quick && g.Lock.TryOwner();
  if (!quick) g.Lock.lock();
  std::thread other([&] {
    g.Round(2);
    entered = true;
  });
  // Longer than the other thread needs to come for the lock.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(entered.load());
  if (quick)
    g.Lock.OwnerRelease();
  else
    g.Lock.unlock();
  return other;
}

TEST(HeapLock, OnlyTheOwnerTakesTheQuickWayAndOnlyWhileNobodyElseIsIn) {
  if (!EnableProcessBarrier()) GTEST_SKIP() << "no process barrier on this system";
  guarded g;
  ASSERT_TRUE(g.Lock.TryOwner());
  g.Lock.OwnerRelease();
  bool other = true;
  std::thread([&] { other = g.Lock.TryOwner(); }).join();
  EXPECT_FALSE(other);
  // Another thread inside: the owner is told no and holds nothing, so the
  // other thread's unlock and a later quick way in both work.
  std::atomic<bool> in{false}, leave{false};
  std::thread inside([&] {
    g.Lock.lock();
    in = true;
    while (!leave.load())
      std::this_thread::yield();
    g.Lock.unlock();
  });
  while (!in.load())
    std::this_thread::yield();
  EXPECT_FALSE(g.Lock.TryOwner());
  leave = true;
  inside.join();
  EXPECT_TRUE(g.Lock.TryOwner());
  g.Lock.OwnerRelease();
  // A lock without an owner has no quick way.
  guarded plain({No, CountedNo});
  EXPECT_FALSE(plain.Lock.TryOwner());
}

TEST(HeapLock, AThreadThatComesWhileTheOwnerIsInsideWaits) {
  for (bool quick : {false, true})
    for (const barrier_case &c : LOCK_BarrierCases) {
      SCOPED_TRACE(c.Name);
      SCOPED_TRACE(quick ? "the owner's quick way first" : "lock() only");
      guarded g(c.Barrier);
      g.Quick = quick;
      std::atomic<bool> entered{false};
      std::thread other = ComeWhileHeld(g, entered);
      // The owner goes on with its work meanwhile, as the game's main thread
      // does.
      while (!entered.load())
        g.Round();
      other.join();
      EXPECT_FALSE(g.Overlaps.load());
      EXPECT_EQ(g.Lock.Biased(), c.BiasedAfter);
    }
}

TEST(HeapLock, AWaiterGetsInOnceTheBarrierWorksAgain) {
  if (!EnableProcessBarrier()) GTEST_SKIP() << "no process barrier on this system";
  FailuresLeft = 3;
  guarded g({Yes, FailsAWhile});
  std::atomic<bool> entered{false};
  std::thread other = ComeWhileHeld(g, entered);
  // The owner stays away; the waiter must not need it to come by.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!entered.load() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(entered.load());
  g.Round(); // lets the waiter in if it still waits
  other.join();
  EXPECT_EQ(FailuresLeft.load(), 0);
  EXPECT_TRUE(g.Lock.Biased());
  EXPECT_EQ(g.Count.load(), 2);
}

// Waits for a forked child: its exit code, or -1 when it had not finished
// after 20 s (it is killed then).
int WaitChild(pid_t child) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  for (;;) {
    pid_t r = waitpid(child, &status, WNOHANG);
    if (r == child) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (r < 0 || std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return -1;
}

// In a forked child: the child's thread and a new one take the lock; exits
// 0 when all went through and the bias is as it was.
[[noreturn]] void TakeInChild(guarded &g) {
  bool biased = g.Lock.Biased();
  long before = g.Count.load();
  std::thread other([&] {
    for (int i = 0; i < 1000; ++i)
      g.Round(2);
  });
  for (int i = 0; i < 1000; ++i)
    g.Round();
  other.join();
  _exit(g.Count.load() == before + 2000 && !g.Overlaps.load() && g.Lock.Biased() == biased ? 0 : 1);
}

TEST(HeapLock, ForkedChildTakesTheLock) {
  guarded g;
  g.Round();
  {
    SCOPED_TRACE("forked by the owner");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) TakeInChild(g);
    EXPECT_EQ(WaitChild(child), 0);
  }
  {
    SCOPED_TRACE("forked by another thread");
    pid_t child = -1;
    std::thread([&] {
      g.Round();
      child = fork();
      if (child == 0) TakeInChild(g);
    }).join();
    ASSERT_GE(child, 0);
    EXPECT_EQ(WaitChild(child), 0);
  }
  g.Round();
  EXPECT_EQ(g.Count.load(), 3);
}

} // namespace
