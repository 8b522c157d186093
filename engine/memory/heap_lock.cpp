#include "engine/memory/heap_lock.h"

#include "platform/process_barrier.h"

#include <thread>

namespace {

// A waiter spins briefly (the lock is held for a few dozen instructions),
// then gives way to the holder.
void Relax(int &spins) {
  if (spins < 64) {
    ++spins;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  } else {
    std::this_thread::yield();
  }
}

} // namespace

heap_lock::heap_lock() : heap_lock(heap_lock_barrier{EnableProcessBarrier, ProcessBarrier}) {}

heap_lock::heap_lock(const heap_lock_barrier &barrier)
    : Owner(barrier.Enable() ? &ThreadTag : nullptr), Barrier(barrier.Run) {}

void heap_lock::OwnerWait() {
  for (;;) {
    // Step aside while the other thread is in or on its way.
    OwnerIn.store(false, std::memory_order_release);
    int other;
    for (int spins = 0; (other = OtherIn.load(std::memory_order_acquire)) == OTHER_Entering;)
      Relax(spins);
    if (other == OTHER_Revoking) {
      // The other thread cannot make this one's stores visible: from now on
      // this thread queues on the flag like every other. It is not inside,
      // and what it did inside before is published with the owner's release.
      Owner.store(nullptr, std::memory_order_release);
      TakeFlag();
      return;
    }
    OwnerIn.store(true, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (OtherIn.load(std::memory_order_acquire) == OTHER_Nobody) return;
  }
}

void heap_lock::TakeFlag() {
  while (Flag.exchange(true, std::memory_order_acquire))
    for (int spins = 0; Flag.load(std::memory_order_relaxed);)
      Relax(spins);
}

void heap_lock::OtherLock() {
  TakeFlag();
  // No owner (any more): the flag alone keeps everyone else out.
  if (!Owner.load(std::memory_order_acquire)) return;
  OtherIn.store(OTHER_Entering, std::memory_order_seq_cst);
  if (Barrier()) {
    for (int spins = 0; OwnerIn.load(std::memory_order_acquire);)
      Relax(spins);
    return;
  }
  // Without the barrier the owner's flag proves nothing: its "I am in" may
  // still wait unseen in its CPU's store buffer. Have it give the bias up;
  // it does so the next time it comes for the lock, outside. Meanwhile the
  // barrier is tried now and then: once it works again, the announcement
  // stands as above and the owner's flag can be trusted.
  OtherIn.store(OTHER_Revoking, std::memory_order_seq_cst);
  for (int spins = 0, waits = 0; Owner.load(std::memory_order_acquire);) {
    Relax(spins);
    if (spins >= 64 && ++waits % 64 == 0 && Barrier()) {
      for (spins = 0; OwnerIn.load(std::memory_order_acquire);)
        Relax(spins);
      return;
    }
  }
}

void heap_lock::OtherUnlock() {
  OtherIn.store(OTHER_Nobody, std::memory_order_release);
  Flag.store(false, std::memory_order_release);
}
