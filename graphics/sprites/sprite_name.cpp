#include "graphics/sprites/sprite_name.h"

#include <cstring>
#include <string>

void MakeNameRelative(char *name, std::size_t size, const char *currentDirectory) {
  if (!name || !currentDirectory || size == 0) return;
  std::string dir = currentDirectory;
  // The folder's name: the text after the directory's last separator (the
  // host's directories use slashes, the program's names backslashes).
  std::size_t cut = dir.find_last_of("\\/");
  std::string folder = cut == std::string::npos ? dir : dir.substr(cut + 1);
  if (folder.empty()) return;
  name[size - 1] = 0;
  const char *at = std::strstr(name, folder.c_str());
  if (!at) return;
  const char *slash = std::strchr(at + folder.size(), '\\');
  if (!slash) return;
  std::memmove(name, slash + 1, std::strlen(slash + 1) + 1);
}
