#pragma once
// The heap's lock. Nearly every allocation of the game comes from one thread
// (the one that made the heap), so the lock is biased towards the thread that
// constructed it, its owner: the owner takes and releases it with plain loads
// and stores, no atomic exchange and no fence. Any other thread pays for both
// sides instead: it announces itself, then has the kernel run a memory
// barrier on every thread of the process (platform/process_barrier.h), and
// only then looks whether the owner is inside.
//
// Why the owner needs no fence: the barrier runs on every CPU that runs a
// thread of the process. If the owner's "I am in" store came before the
// barrier on its CPU, the barrier makes it visible and the other thread,
// which looks after the barrier returned, sees it and waits. If it came
// after, the owner's next load (of the other thread's flag) comes after the
// barrier too and sees the other thread's announcement, stored before the
// barrier began; the owner then steps aside. Either way at most one is in.
//
// The other threads queue among themselves on an ordinary spin flag. When the
// kernel has no such barrier (or refuses it) there is no owner and every
// thread takes that flag alone. When the barrier fails later, the thread that
// needed it asks the owner to give up its bias and waits until the owner next
// comes for the lock and does so (from then on the lock is the plain flag for
// everyone), or until the barrier works again. It never lets two threads in,
// at the price that such a thread may wait for the owner to come by.
//
// The lock allocates nothing and logs nothing: it guards the heap itself,
// from the first allocation of static initialisation to the last one at exit.
#include <atomic>

// The process-wide barrier the lock relies on; the default is the system's.
struct heap_lock_barrier {
  // Readies the barrier; false when there is none (the lock has no owner).
  bool (*Enable)();
  // Runs it; false when it could not be had.
  bool (*Run)();
};

class heap_lock {
public:
  // Owned by the calling thread when the system's barrier can be had.
  heap_lock();
  explicit heap_lock(const heap_lock_barrier &barrier);
  heap_lock(const heap_lock &) = delete;
  heap_lock &operator=(const heap_lock &) = delete;

  void lock() {
    if (TryOwner()) [[likely]]
      return;
    // Only the owner itself changes Owner.
    if (Owner.load(std::memory_order_relaxed) == &ThreadTag)
      OwnerWait();
    else
      OtherLock();
  }

  // The owner's way in while nobody else is inside or on the way: true when
  // it got in so, and then OwnerRelease() lets it out; false for any other
  // thread and while another is in, with nothing held (lock() is the way in
  // then). Lets a caller keep the other ways out of its own code.
  bool TryOwner() {
    if (Owner.load(std::memory_order_relaxed) != &ThreadTag) return false;
    OwnerIn.store(true, std::memory_order_relaxed);
    // Keeps the compiler from moving the load above the store; the CPU may
    // still do so, which the other side's barrier answers for.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (OtherIn.load(std::memory_order_acquire) == OTHER_Nobody) [[likely]]
      return true;
    OwnerIn.store(false, std::memory_order_release);
    return false;
  }
  void OwnerRelease() { OwnerIn.store(false, std::memory_order_release); }

  void unlock() {
    if (Owner.load(std::memory_order_relaxed) == &ThreadTag)
      OwnerRelease();
    else
      OtherUnlock();
  }

  // True while the lock has an owner that takes it without barriers.
  bool Biased() const { return Owner.load(std::memory_order_acquire) != nullptr; }

private:
  // What the other side has said (OtherIn).
  enum : int {
    OTHER_Nobody,
    // In or on its way in, the barrier run.
    OTHER_Entering,
    // On its way in, no barrier to be had: asks the owner to give up its bias.
    OTHER_Revoking,
  };

  // One per live thread; its address tells the owner from the others (a
  // thread that reuses the storage of an owner gone is the only live one
  // that has it, and takes the owner's place).
  static inline thread_local char ThreadTag = 0;

  void OwnerWait();
  void OtherLock();
  void OtherUnlock();
  void TakeFlag();

  // &ThreadTag of the owner; null when there is none or it gave the bias up.
  // Only the owner changes it after construction.
  std::atomic<const char *> Owner;
  bool (*Barrier)();
  std::atomic<bool> OwnerIn{false};
  std::atomic<int> OtherIn{OTHER_Nobody};
  // Queues the threads other than the owner (and everyone once there is no
  // owner).
  std::atomic<bool> Flag{false};
};
