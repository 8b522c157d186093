#pragma once
// console.log (UTF-16LE after 0xFF 0xFE, one line per LF) as lines of 8-bit
// text: code units above 0xFF become '?'. Empty when the file is missing or
// does not start with the byte-order mark.
#include <string>
#include <vector>

namespace testing_support {

std::vector<std::string> ReadConsoleLog(const std::string &path);

} // namespace testing_support
