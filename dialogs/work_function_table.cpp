/*
 * Keeps functions and names in separate lists, so several names can lead to one handle. Entries
 * are only appended, so a handle stays valid.
 */
#include "dialogs/work_function_table.h"

int work_function_table::Add(const char *name, work_function function, int itemKind) {
  if (!name || !*name || !function || HandleOf(name) != 0) return 0;
  int handle = 0;
  // A function found here keeps the item kind of its first entry; the itemKind passed now is
  // ignored.
  for (std::size_t i = 0; i < Entries.size(); ++i)
    if (Entries[i].Function == function) handle = static_cast<int>(i) + 1;
  if (handle == 0) {
    Entries.push_back({function, itemKind});
    handle = static_cast<int>(Entries.size());
  }
  Names.emplace_back(name, handle);
  return handle;
}

const work_function_table::entry *work_function_table::Find(int handle) const {
  if (handle < 1 || static_cast<std::size_t>(handle) > Entries.size()) return nullptr;
  return &Entries[static_cast<std::size_t>(handle) - 1];
}

int work_function_table::HandleOf(const char *name) const {
  if (!name) return 0;
  for (const auto &n : Names)
    if (n.first == name) return n.second;
  return 0;
}
