#pragma once
// The program and its data name files the Windows way: "data\scripts\Interface.lua",
// "save\QuickSave.sav", in any letter case. This is the one place where such a
// name becomes a host path: a backslash is a separator like a slash, and each
// component of the path that exists is matched against the real entries of its
// directory without regard to letter case (ASCII and the Windows-1251 letters).
// Components that do not exist are kept as given, so new files and folders are
// created under the name the program chose.
#include <string>

namespace platform {

// The host path for a program name; relative names stay relative to the
// current directory, absolute host paths pass through. An empty or null name
// gives an empty path.
std::string ResolvePath(const char *name);

// True when the two component names are the same apart from letter case.
bool SameNameIgnoringCase(const char *a, const char *b);

// Drops every cached directory listing (the cache also refreshes itself when
// a directory changes or a lookup misses).
void ClearPathCache();

} // namespace platform
