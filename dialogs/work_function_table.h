#pragma once
// The program's own work functions by handle. The interface script never
// holds a function: it asks for a handle by name and hands it back to
// install the function on an item, so a number that names no function of
// this table is refused and never called. Each function is made for one
// class of items (and the classes derived from it); installing it on an
// item of another class is refused as well.
#include <string>
#include <vector>

#include "dialogs/work_function.h"

class work_function_table {
public:
  struct entry {
    work_function Function;
    int ItemKind; // the class it is made for (DLG_Item: every item)
  };

  // Adds the function under the name and answers its handle (1 and up). A
  // function already in the table keeps its handle, so two names may share
  // one; a name already taken answers 0 and changes nothing, as do a null
  // function and an empty name.
  int Add(const char *name, work_function function, int itemKind);
  // The entry of a handle; null for a number that is not one.
  const entry *Find(int handle) const;
  // The handle of a name, or 0.
  int HandleOf(const char *name) const;
  std::size_t Size() const { return Entries.size(); }

private:
  std::vector<entry> Entries; // handle h is Entries[h - 1]
  std::vector<std::pair<std::string, int>> Names;
};
