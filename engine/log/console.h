#pragma once
// The program's log. A line whose level lies between MinLevel and MaxLevel
// is indented by two blanks per level, kept among the last ten lines and,
// when the log file is on, appended to console.log (UTF-16LE).
#include "engine/containers/array.h"
#include "engine/log/log.h"

#include <cstdarg>
#include <memory>
#include <string>

// The log file sink. The file is opened and closed for every line so that
// it survives a crash, and restarted once it has grown past 16 MiB.
class log_file {
public:
  static constexpr long LOG_MaxFileSize = 16777216;

  log_file() = default;
  virtual ~log_file() = default;

  // Starts a fresh file named name in the current directory.
  void Create(const char *name);
  void Close();
  void Write(const char16_t *line);
  bool IsOpen() const { return !Path.empty(); }
  const std::string &GetPath() const { return Path; }

private:
  // Full path of the log file; empty while no log file is in use.
  std::string Path;
};

class console {
public:
  static constexpr unsigned LOG_KeptLines = 10;
  static constexpr std::size_t LOG_MaxFormatted = 2047;
  static constexpr std::size_t LOG_MaxConverted = 255;

  explicit console(bool logFile);
  ~console();
  console(const console &) = delete;
  console &operator=(const console &) = delete;

  // 8-bit text in the program's code page.
  void Print(unsigned level, const char *format, ...) __attribute__((format(printf, 3, 4)));
  void PrintV(unsigned level, const char *format, va_list args);
  void PrintW(unsigned level, const char16_t *format, ...);
  // Logs an already formatted line: nothing in it is read as a format.
  void PrintText(unsigned level, const char16_t *text);

  void Clear();
  void SetLevels(unsigned min, unsigned max) {
    MinLevel = min;
    MaxLevel = max;
  }
  void EnableLogFile(bool on);

  const array<std::unique_ptr<char16_t[]>> &GetLines() const { return Lines; }
  const log_file &Sink() const { return File; }
  unsigned GetMinLevel() const { return MinLevel; }
  unsigned GetMaxLevel() const { return MaxLevel; }

private:
  array<std::unique_ptr<char16_t[]>> Lines;
  log_file File;
  unsigned MinLevel = LOG_StartUp;
  unsigned MaxLevel = LOG_DefaultMax;
};
