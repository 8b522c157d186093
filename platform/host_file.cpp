#include "platform/host_file.h"

#include "platform/path_resolver.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

host_write_hook WriteHook = nullptr;

// Shifts the seconds to the 1601 epoch before scaling, so 1970-01-01 00:00 gives
// 116444736000000000; nanoseconds are cut to whole 100 ns units, 250 becoming 2.
std::uint64_t FileTimeFromTimespec(const struct timespec &t) {
  // 11644473600 seconds lie between 1601-01-01 and 1970-01-01.
  std::int64_t seconds = static_cast<std::int64_t>(t.tv_sec) + 11644473600LL;
  if (seconds < 0) return 0;
  return static_cast<std::uint64_t>(seconds) * 10000000ULL + static_cast<std::uint64_t>(t.tv_nsec / 100);
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Counts years from March, which puts the leap day last in the year. For 1970-01-01 this gives y
  // 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  // The 399 makes the division round down for negative years: -1 falls in era -1 with yoe 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::string DirectoryOf(const std::string &path) {
  std::size_t slash = path.rfind('/');
  // A bare name lies in the current directory, and "/a" in the root, where cutting at the slash
  // would leave an empty path.
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

} // namespace

int HostOpen(const char *name, host_open_mode mode) {
  std::string path = ResolvePath(name);
  if (path.empty()) return HOST_NoFile;
  int flags = O_CLOEXEC;
  switch (mode) {
  case HOST_Read:
    flags |= O_RDONLY;
    break;
  case HOST_ReadWrite:
    flags |= O_RDWR;
    break;
  case HOST_CreateAlways:
    flags |= O_RDWR | O_CREAT | O_TRUNC;
    break;
  case HOST_CreateNew:
    // O_EXCL makes the existence test and the creation one step, so two processes cannot both
    // create the file.
    flags |= O_RDWR | O_CREAT | O_EXCL;
    break;
  }
  int fd;
  do {
    fd = open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return HOST_NoFile;
  struct stat st;
  // Opening a directory for reading succeeds on POSIX systems, so it has to be turned away here.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return HOST_NoFile;
  }
  return fd;
}

bool HostClose(int handle) {
  if (handle < 0) return false;
  // Not repeated after EINTR: Linux has already released the descriptor, and a second close could
  // hit one just opened by another thread.
  return close(handle) == 0;
}

namespace {

// Reads until n bytes are in, the file ends or a read fails; a read cut
// short by a signal is retried. readSome(buffer, count, done) is one read.
template <typename ReadSome> long long ReadFully(void *dst, std::size_t n, ReadSome readSome) {
  std::size_t done = 0;
  auto *out = static_cast<unsigned char *>(dst);
  while (done < n) {
    ssize_t got = readSome(out + done, n - done, done);
    if (got < 0) {
      if (errno == EINTR) continue;
      // An error answers -1 even when earlier rounds have read bytes; the count so far is not
      // reported.
      return -1;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long long>(done);
}

} // namespace

long long HostRead(int handle, void *dst, std::size_t n) {
  if (handle < 0) return -1;
  return ReadFully(
      dst, n, [&](unsigned char *to, std::size_t count, std::size_t) { return read(handle, to, count); });
}

long long HostReadAt(int handle, std::uint64_t offset, void *dst, std::size_t n) {
  if (handle < 0) return -1;
  return ReadFully(dst, n, [&](unsigned char *to, std::size_t count, std::size_t done) {
    // pread does not move the file position, so each round must add the bytes already read to the
    // offset itself.
    return pread(handle, to, count, static_cast<off_t>(offset + done));
  });
}

bool HostWrite(int handle, const void *src, std::size_t n) {
  if (handle < 0) return false;
  // The hook is asked once per call with the full count, before a byte is written, so a refusal
  // leaves the file as it was.
  if (WriteHook && !WriteHook(handle, n)) return false;
  std::size_t done = 0;
  auto *in = static_cast<const unsigned char *>(src);
  while (done < n) {
    ssize_t put = write(handle, in + done, n - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      // Bytes written by earlier rounds stay in the file when a later one fails.
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

bool HostSeek(int handle, std::uint64_t pos) {
  if (handle < 0) return false;
  return lseek(handle, static_cast<off_t>(pos), SEEK_SET) != static_cast<off_t>(-1);
}

bool HostSize(int handle, std::uint64_t *size) {
  struct stat st;
  if (handle < 0 || fstat(handle, &st) != 0) return false;
  *size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

bool HostWriteTime(int handle, std::uint64_t *fileTime) {
  struct stat st;
  if (handle < 0 || fstat(handle, &st) != 0) return false;
  *fileTime = FileTimeFromTimespec(st.st_mtim);
  return true;
}

bool HostSync(int handle) {
  if (handle < 0) return false;
  return fsync(handle) == 0;
}

bool HostExists(const char *name, bool *isDirectory) {
  std::string path = ResolvePath(name);
  struct stat st;
  // stat follows symbolic links, so a link whose target is missing counts as not existing.
  // *isDirectory is set only on success.
  if (path.empty() || stat(path.c_str(), &st) != 0) return false;
  if (isDirectory) *isDirectory = S_ISDIR(st.st_mode);
  return true;
}

bool HostDelete(const char *name) {
  std::string path = ResolvePath(name);
  return !path.empty() && unlink(path.c_str()) == 0;
}

bool HostRename(const char *from, const char *to) {
  std::string source = ResolvePath(from);
  std::string target = ResolvePath(to);
  if (source.empty() || target.empty()) return false;
  if (rename(source.c_str(), target.c_str()) != 0) return false;
  // The new directory entry reaches the disk only with its directory.
  int dir = open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

bool HostMakeDirectory(const char *name) {
  std::string path = ResolvePath(name);
  // Creates one level only: a missing parent or an existing directory gives false.
  return !path.empty() && mkdir(path.c_str(), 0777) == 0;
}

bool HostListDirectory(const char *name, std::vector<std::string> *names) {
  std::string path = ResolvePath(name);
  if (path.empty()) return false;
  DIR *d = opendir(path.c_str());
  if (!d) return false;
  // Cleared only once the directory is open, so a failure leaves the caller's list untouched.
  names->clear();
  while (struct dirent *e = readdir(d)) {
    std::string entry(e->d_name);
    if (entry != "." && entry != "..") names->push_back(std::move(entry));
  }
  closedir(d);
  return true;
}

bool HostNameMatches(const char *name, const char *pattern) {
  auto same = [](char a, char b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
  };
  // The last '*' seen and where the name stood then: a mismatch retries
  // with the star taking one character more.
  const char *star = nullptr, *resume = nullptr;
  while (*name) {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern && (*pattern == '?' || same(*pattern, *name))) {
      ++pattern;
      ++name;
    } else if (star) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*')
    ++pattern;
  return *pattern == 0;
}

bool HostListFiles(const char *folder, const char *pattern, std::vector<host_file_entry> *files) {
  files->clear();
  std::string path = ResolvePath(folder);
  if (path.empty()) return false;
  DIR *d = opendir(path.c_str());
  if (!d) return false;
  while (struct dirent *e = readdir(d)) {
    if (!HostNameMatches(e->d_name, pattern)) continue;
    const std::string full = path + "/" + e->d_name;
    struct statx st {};
    if (statx(AT_FDCWD, full.c_str(), 0, STATX_TYPE | STATX_MTIME | STATX_BTIME, &st) != 0) continue;
    if (!S_ISREG(st.stx_mode)) continue;
    const struct statx_timestamp &t = (st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_mtime;
    struct timespec when {};
    when.tv_sec = static_cast<std::time_t>(t.tv_sec);
    when.tv_nsec = static_cast<long>(t.tv_nsec);
    files->push_back({e->d_name, FileTimeFromTimespec(when)});
  }
  closedir(d);
  std::sort(files->begin(), files->end(),
            [](const host_file_entry &a, const host_file_entry &b) { return a.Name < b.Name; });
  return true;
}

host_local_time HostLocalTime() {
  std::time_t now = std::time(nullptr);
  struct tm parts {};
  localtime_r(&now, &parts);
  return host_local_time{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                         parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

host_local_time HostLocalTimeCached() {
  static std::mutex lock;
  static std::time_t last = -1;
  static long lastZone = 0;
  static host_local_time cached{};
  std::time_t now = std::time(nullptr);
  // The lock covers the three cached values together, so no thread copies a time that another is
  // half way through replacing.
  std::lock_guard<std::mutex> hold(lock);
  // A changed time zone forces a new conversion even within the same second.
  if (now != last || timezone != lastZone) {
    lastZone = timezone;
    struct tm parts {};
    localtime_r(&now, &parts);
    cached = host_local_time{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                             parts.tm_hour,        parts.tm_min,     parts.tm_sec};
    last = now;
  }
  return cached;
}

std::uint64_t FileTimeFromDate(int year, int month, int day, int hour, int minute, int second) {
  // Months beyond December carry into the next year, and so on down.
  std::int64_t y = year;
  std::int64_t m = month - 1;
  // Rounds down for months before January too. Month 14 of 2023 has m 13 and carry 1, giving
  // February 2024; month 0 has m -1 and carry -1, giving December of the year before.
  std::int64_t carry = m >= 0 ? m / 12 : (m - 11) / 12;
  y += carry;
  m -= carry * 12;
  // The day is added to the first of the month, so day 0 is the last day of the previous month.
  std::int64_t days = DaysFromCivil(y, static_cast<unsigned>(m + 1), 1) + (day - 1);
  std::int64_t seconds = days * 86400 + static_cast<std::int64_t>(hour) * 3600 +
                         static_cast<std::int64_t>(minute) * 60 + second + 11644473600LL;
  if (seconds < 0) return 0;
  return static_cast<std::uint64_t>(seconds) * 10000000ULL;
}

std::uint64_t FileTimeFromLocalDate(int year, int month, int day, int hour, int minute, int second) {
  struct tm parts {};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  // A negative value lets mktime work out whether summer time applies on that date.
  parts.tm_isdst = -1;
  std::time_t t = mktime(&parts);
  // Falls back to reading the fields as UTC when mktime gives no time.
  if (t == static_cast<std::time_t>(-1)) return FileTimeFromDate(year, month, day, hour, minute, second);
  struct timespec at {};
  at.tv_sec = t;
  return FileTimeFromTimespec(at);
}

void SetHostWriteHook(host_write_hook hook) {
  WriteHook = hook;
}

} // namespace platform
