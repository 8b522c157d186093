#pragma once
// Source names of version-1 sprite descriptors are absolute paths of the
// machine that wrote them. They are made relative to the current
// directory's folder: the text after the first separator that follows the
// folder's name in the path. "D:\work\data\units\a.bmp" read in a directory
// ending in "data" becomes "units\a.bmp". A name without the folder, or
// without a backslash after it, stays as it is.
#include <cstddef>

void MakeNameRelative(char *name, std::size_t size, const char *currentDirectory);
