#pragma once
// The program's file and the current directory.
#include <string>

namespace platform {

// Full real path of the running program's file (symbolic links resolved);
// empty when the system cannot tell. No length limit.
std::string ExecutablePath();

// The current directory; empty when it cannot be read.
std::string CurrentDirectory();
// Makes dir current; false when it cannot be entered.
bool SetCurrentDirectory(const std::string &dir);

} // namespace platform
