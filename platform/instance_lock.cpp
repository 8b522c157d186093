#include "platform/instance_lock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

instance_lock::~instance_lock() {
  Release();
}

instance_lock::result instance_lock::Acquire(const std::string &name, const std::string &dir) {
  Release();
  Reason.clear();
  if (!dir.empty()) {
    FilePath = dir + "/" + name + ".lock";
  } else if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    FilePath = std::string(runtime) + "/" + name + ".lock";
  } else {
    // /tmp is shared by every user: each user has a lock of their own, as
    // each desktop session has its own copy of the program.
    FilePath = "/tmp/" + name + "-" + std::to_string(getuid()) + ".lock";
  }
  // Close-on-exec: a program started from here must not inherit the lock.
  int fd = open(FilePath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    Reason = "cannot open " + FilePath + ": " + std::strerror(errno);
    return LOCK_Error;
  }
  int rc;
  do {
    rc = flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    int err = errno;
    close(fd);
    if (err == EWOULDBLOCK) return LOCK_HeldElsewhere;
    Reason = "cannot lock " + FilePath + ": " + std::strerror(err);
    return LOCK_Error;
  }
  Fd = fd;
  return LOCK_Acquired;
}

void instance_lock::Release() {
  if (Fd < 0) return;
  // The file stays: removing it would let a third copy lock a fresh file
  // while the second still holds the old one.
  flock(Fd, LOCK_UN);
  close(Fd);
  Fd = -1;
}

} // namespace platform
