#include "platform/process_barrier.h"

#include <atomic>
#include <cerrno>
#include <linux/membarrier.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

enum : int { BARRIER_Unknown, BARRIER_Enabled, BARRIER_Refused };

// Constant-initialised: the first heap lock is made during static
// initialisation, possibly before this file's dynamic initialisers ran.
constinit std::atomic<int> State{BARRIER_Unknown};

long Membarrier(int command) {
  return syscall(SYS_membarrier, command, 0, 0);
}

bool Register() {
  long commands = Membarrier(MEMBARRIER_CMD_QUERY);
  if (commands < 0 || !(commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) ||
      !(commands & MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED))
    return false;
  return Membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0;
}

} // namespace

bool EnableProcessBarrier() {
  int state = State.load(std::memory_order_acquire);
  if (state != BARRIER_Unknown) return state == BARRIER_Enabled;
  int saved = errno;
  // Two threads that get here together both register; the kernel takes the
  // second registration as a no-op.
  state = Register() ? BARRIER_Enabled : BARRIER_Refused;
  State.store(state, std::memory_order_release);
  errno = saved;
  return state == BARRIER_Enabled;
}

bool ProcessBarrier() {
  if (State.load(std::memory_order_acquire) != BARRIER_Enabled) return false;
  int saved = errno;
  bool done = false;
  bool registered = false;
  for (int attempt = 0; attempt < 8 && !done; ++attempt) {
    if (Membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0) {
      done = true;
    } else if (errno == EPERM && !registered) {
      // The address space lost its registration: register it again, once.
      registered = true;
      if (!Register()) break;
    } else if (errno == ENOMEM || errno == EAGAIN || errno == EINTR) {
      // The kernel could not get the memory for its list of CPUs this time.
      sched_yield();
    } else {
      break;
    }
  }
  errno = saved;
  return done;
}
