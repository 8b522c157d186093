#pragma once
// Guards against a second copy of the program: a lock the operating system
// drops when the process dies, however it dies. The lock is an flock on a
// file named after the lock in the user's runtime directory.
#include <string>

namespace platform {

class instance_lock {
public:
  enum result : int {
    LOCK_Acquired = 0,  // this process holds the lock now
    LOCK_HeldElsewhere, // another process holds it
    LOCK_Error,         // the lock file cannot be opened or locked
  };

  instance_lock() = default;
  ~instance_lock();
  instance_lock(const instance_lock &) = delete;
  instance_lock &operator=(const instance_lock &) = delete;

  // Takes the lock "<dir>/<name>.lock"; dir empty: in $XDG_RUNTIME_DIR, or
  // "/tmp/<name>-<uid>.lock" without one. Never waits. On LOCK_Error,
  // Error() tells why.
  result Acquire(const std::string &name, const std::string &dir = {});
  void Release();
  bool Held() const { return Fd >= 0; }
  const std::string &Path() const { return FilePath; }
  const std::string &Error() const { return Reason; }

private:
  int Fd = -1;
  std::string FilePath;
  std::string Reason;
};

} // namespace platform
