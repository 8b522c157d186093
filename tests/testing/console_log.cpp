/*
 * Decodes the log two bytes at a time, low byte first, and ends a line at each LF unit; text after
 * the last LF is left out, so a half-written line is not reported.
 */
#include "tests/testing/console_log.h"

#include "tests/testing/temp_dir.h"

#include <cstdint>

namespace testing_support {

std::vector<std::string> ReadConsoleLog(const std::string &path) {
  std::string bytes = ReadFileBytes(path);
  std::vector<std::string> lines;
  if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE') return lines;
  std::string line;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    unsigned unit = uint8_t(bytes[i]) | unsigned(uint8_t(bytes[i + 1])) << 8;
    if (unit == 0x0A) {
      lines.push_back(line);
      line.clear();
    } else {
      line += unit < 0x100 ? char(unit) : '?';
    }
  }
  return lines;
}

} // namespace testing_support
