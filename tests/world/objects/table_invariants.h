#pragma once
// Checks of the object table's standing rules, for use after any operation:
// an object sits in one slot only and its ID is that slot's; its reference
// count lies between TABLE_PurgeCount and TABLE_MaxRefCount; no object
// keeps OF_Queried; GetObject answers an object's id with the object
// exactly while it is not removed; the purge will visit every removed one;
// the count of held objects is the number in the slots, at most
// TABLE_MaxObjects.
#include <gtest/gtest.h>

#include <set>

#include "world/objects/object_table.h"
#include "world/objects/world_object.h"

namespace table_testing {

inline ::testing::AssertionResult CheckTable(const object_table &t) {
  std::set<const world_object *> seen;
  std::size_t held = 0;
  for (int list = 0; list < 2; ++list) {
    const std::size_t slots = list == 0 ? t.ActiveSlots() : t.OtherSlots();
    for (std::size_t i = 0; i < slots; ++i) {
      const world_object *o = list == 0 ? t.ActiveSlot(i) : t.OtherSlot(i);
      if (!o) continue;
      ++held;
      const int32_t id = list == 0 ? object_table::ActiveId(i) : object_table::OtherId(i);
      if (!seen.insert(o).second)
        return ::testing::AssertionFailure() << "an object in two slots, one of them " << id;
      if (o->ID != id) return ::testing::AssertionFailure() << "slot of id " << id << " holds id " << o->ID;
      if (o->RefCount < TABLE_PurgeCount || o->RefCount > TABLE_MaxRefCount)
        return ::testing::AssertionFailure() << "object " << id << " counts " << o->RefCount;
      if (o->Flags & OF_Queried)
        return ::testing::AssertionFailure() << "object " << id << " keeps OF_Queried";
      if (t.GetObject(id) != ((o->Flags & OF_Removed) ? nullptr : o))
        return ::testing::AssertionFailure() << "GetObject(" << id << ") answers another object";
      if ((o->Flags & OF_Removed) && !t.AwaitsPurge(id))
        return ::testing::AssertionFailure() << "removed object " << id << " is not queued for the purge";
    }
  }
  if (held != t.Held()) return ::testing::AssertionFailure() << held << " objects held, counted " << t.Held();
  if (held > TABLE_MaxObjects) return ::testing::AssertionFailure() << held << " objects beyond the limit";
  return ::testing::AssertionSuccess();
}

} // namespace table_testing
