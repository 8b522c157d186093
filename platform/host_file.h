#pragma once
// The host's file primitives. Every name given here is a program name and
// goes through ResolvePath (platform/path_resolver.h) first. Handles are
// small integers; HOST_NoFile is the failure value. File times are 64-bit
// counts of 100 ns since 1 January 1601 (UTC), so they compare as numbers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

constexpr int HOST_NoFile = -1;

enum host_open_mode : unsigned {
  HOST_Read,         // an existing file, reading only
  HOST_ReadWrite,    // an existing file, reading and writing
  HOST_CreateAlways, // reading and writing; made empty, created when missing
  HOST_CreateNew,    // reading and writing; fails when the file exists
};

int HostOpen(const char *name, host_open_mode mode);
bool HostClose(int handle);

// Reads up to n bytes (fewer only at the end of the file); answers the count,
// or -1 on an error.
long long HostRead(int handle, void *dst, std::size_t n);
// The same at an absolute offset, leaving the file position alone.
long long HostReadAt(int handle, std::uint64_t offset, void *dst, std::size_t n);
// All n bytes or false.
bool HostWrite(int handle, const void *src, std::size_t n);
bool HostSeek(int handle, std::uint64_t pos);
bool HostSize(int handle, std::uint64_t *size);
bool HostWriteTime(int handle, std::uint64_t *fileTime);
// Flushes the file's data to the disk.
bool HostSync(int handle);

// True when the name exists; *isDirectory tells what it is.
bool HostExists(const char *name, bool *isDirectory = nullptr);
bool HostDelete(const char *name);
// Replaces `to` by `from` in one step and makes the change durable.
bool HostRename(const char *from, const char *to);
bool HostMakeDirectory(const char *name);
// The names in a directory (without "." and ".."), in no particular order.
bool HostListDirectory(const char *name, std::vector<std::string> *names);

// A file of a folder listing: its name and its creation time (a file time;
// where the file system keeps none, the nearest it keeps: the time of the
// last write).
struct host_file_entry {
  std::string Name;
  std::uint64_t Created = 0;
};
// The plain files of the folder whose names match the pattern ('*' any run
// of characters, '?' one; ASCII letters of either case match), sorted by
// name byte by byte. False (no entries) when the folder cannot be read.
bool HostListFiles(const char *folder, const char *pattern, std::vector<host_file_entry> *files);
// The pattern test of HostListFiles.
bool HostNameMatches(const char *name, const char *pattern);

// The local wall-clock time, month 1 to 12.
struct host_local_time {
  int Year, Month, Day, Hour, Minute, Second;
};
host_local_time HostLocalTime();
// The same, converted at most once per second of the clock.
host_local_time HostLocalTimeCached();

// Converts between file times and calendar dates (UTC, no time zone): out of
// range fields are carried arithmetically, so the conversion never fails.
std::uint64_t FileTimeFromDate(int year, int month, int day, int hour, int minute, int second);
// The file time of a local wall-clock date (time zone and summer time of the
// host applied), fields carried the same way.
std::uint64_t FileTimeFromLocalDate(int year, int month, int day, int hour, int minute, int second);

// Tests install a hook that every HostWrite asks first; answering false makes
// that write fail as a full disk would. Null removes it.
using host_write_hook = bool (*)(int handle, std::size_t n);
void SetHostWriteHook(host_write_hook hook);

} // namespace platform
