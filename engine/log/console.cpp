/*
 * Formats log lines, filters them by level, keeps the latest in memory and passes them to the file
 * sink. The printing methods all end in PrintText, the one place that filters, indents and stores.
 * The sink remembers only a path between lines, and that path being non-empty is what counts as
 * open.
 */
#include "engine/log/console.h"
#include "engine/little_endian.h"

#include "engine/text/codepage.h"
#include "engine/text/utf16_format.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

namespace {

const unsigned char LOG_ByteOrderMark[2] = {0xFF, 0xFE};

void WriteUnits(FILE *f, const char16_t *text, std::size_t n) {
  // Little-endian whatever the host.
  unsigned char buf[512];
  // The buffer holds 256 units; each adds two bytes, so used meets its size exactly and never
  // steps over it.
  std::size_t used = 0;
  for (std::size_t i = 0; i < n; ++i) {
    PutU16(buf + used, text[i]);
    used += 2;
    if (used == sizeof buf) {
      std::fwrite(buf, 1, used, f);
      used = 0;
    }
  }
  if (used) std::fwrite(buf, 1, used, f);
}

} // namespace

void log_file::Create(const char *name) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::current_path(ec);
  if (ec) return;
  // Set before the file is opened, so after a failed open IsOpen() is true and each Write tries
  // again.
  Path = (dir / name).string();
  FILE *f = std::fopen(Path.c_str(), "wb");
  if (!f) return; // lines are still kept in memory
  std::fwrite(LOG_ByteOrderMark, 1, 2, f);
  std::fclose(f);
}

void log_file::Close() {
  if (Path.empty()) return;
  if (FILE *f = std::fopen(Path.c_str(), "ab+")) std::fclose(f);
  Path.clear();
}

void log_file::Write(const char16_t *line) {
  if (Path.empty() || !line) return;
  FILE *f = std::fopen(Path.c_str(), "ab+");
  if (!f) return;
  // The initial position in append mode is up to the C library, so seek before ftell measures the
  // size.
  std::fseek(f, 0, SEEK_END);
  // The size is tested before the line is added, so a file may end up past the limit by one line.
  if (std::ftell(f) > LOG_MaxFileSize) {
    std::fclose(f);
    std::remove(Path.c_str());
    f = std::fopen(Path.c_str(), "wb+");
    if (!f) return;
    std::fwrite(LOG_ByteOrderMark, 1, 2, f);
  }
  std::size_t n = 0;
  while (line[n])
    ++n;
  WriteUnits(f, line, n);
  const char16_t lf = u'\n';
  WriteUnits(f, &lf, 1);
  std::fclose(f);
}

console::console(bool logFile) {
  EnableLogFile(logFile);
}

console::~console() {
  Clear();
}

void console::Print(unsigned level, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  PrintV(level, format, ap);
  va_end(ap);
}

void console::PrintV(unsigned level, const char *format, va_list args) {
  char text[LOG_MaxFormatted + 1];
  int n = std::vsnprintf(text, sizeof text, format ? format : "", args);
  // After a failure the buffer's content is not reliable, so an empty line is logged. Text that is
  // too long is merely cut.
  if (n < 0) text[0] = 0;
  std::u16string wide = CodePageToUtf16(text, LOG_MaxConverted);
  PrintText(level, wide.c_str());
}

void console::PrintW(unsigned level, const char16_t *format, ...) {
  va_list ap;
  va_start(ap, format);
  std::u16string text = FormatUtf16V(format, ap, LOG_MaxFormatted);
  va_end(ap);
  PrintText(level, text.c_str());
}

void console::PrintText(unsigned level, const char16_t *text) {
  if (level < MinLevel || level > MaxLevel) return;
  std::size_t n = 0;
  while (text && text[n])
    ++n;
  // Level 3 gives six blanks. Null text is logged as the indentation alone.
  std::size_t indent = std::size_t(level) * 2;
  std::unique_ptr<char16_t[]> made(new (std::nothrow) char16_t[indent + n + 1]);
  if (!made) return;
  // This pointer stays good after the move below, which hands over ownership but leaves the
  // characters in place.
  char16_t *line = made.get();
  for (std::size_t i = 0; i < indent; ++i)
    line[i] = u' ';
  if (n) std::memcpy(line + indent, text, n * sizeof(char16_t));
  line[indent + n] = 0;
  // A line that cannot be kept in memory is not written to the file either.
  if (!Lines.PushBack(std::move(made))) return;
  if (Lines.Size() > LOG_KeptLines) Lines.Erase(Lines.begin());
  File.Write(line);
}

void console::Clear() {
  Lines.Free();
}

void console::EnableLogFile(bool on) {
  // Turning on a log that is already on must not reach Create, which would truncate the file.
  if (on && !File.IsOpen())
    File.Create("console.log");
  else if (!on && File.IsOpen())
    File.Close();
}
