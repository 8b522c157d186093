#pragma once
// Checks of the object table's standing rules, for use after any operation:
// an object sits in one slot only and its ID is that slot's; its reference
// count lies between TABLE_PurgeCount and TABLE_MaxRefCount and is
// accounted for (the world's one for a live object, none for a removed one,
// and the counts the caller says others hold); no object
// keeps OF_Queried; GetObject answers an object's id with the object
// exactly while it is not removed; the purge will visit every removed one;
// the count of held objects is the number in the slots, at most
// TABLE_MaxObjects.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "world/objects/object_table.h"
#include "world/objects/world_object.h"

namespace table_testing {

// held: the counts taken by holders other than the world, by object id.
inline ::testing::AssertionResult CheckTable(const object_table &t,
                                             const std::map<int32_t, int32_t> &held = {}) {
  std::set<const world_object *> seen;
  std::size_t inSlots = 0;
  for (int list = 0; list < 2; ++list) {
    const std::size_t slots = list == 0 ? t.ActiveSlots() : t.OtherSlots();
    for (std::size_t i = 0; i < slots; ++i) {
      const world_object *o = list == 0 ? t.ActiveSlot(i) : t.OtherSlot(i);
      if (!o) continue;
      ++inSlots;
      const int32_t id = list == 0 ? object_table::ActiveId(i) : object_table::OtherId(i);
      if (!seen.insert(o).second)
        return ::testing::AssertionFailure() << "an object in two slots, one of them " << id;
      if (o->ID != id) return ::testing::AssertionFailure() << "slot of id " << id << " holds id " << o->ID;
      if (o->RefCount < TABLE_PurgeCount || o->RefCount > TABLE_MaxRefCount)
        return ::testing::AssertionFailure() << "object " << id << " counts " << o->RefCount;
      const auto others = held.find(id);
      const int32_t most = ((o->Flags & OF_Removed) ? 0 : 1) + (others == held.end() ? 0 : others->second);
      if (o->RefCount > most || (!(o->Flags & OF_Removed) && o->RefCount != most))
        return ::testing::AssertionFailure()
               << "object " << id << " counts " << o->RefCount << ", of which only " << most << " are held";
      if (o->Flags & OF_Queried)
        return ::testing::AssertionFailure() << "object " << id << " keeps OF_Queried";
      if (t.GetObject(id) != ((o->Flags & OF_Removed) ? nullptr : o))
        return ::testing::AssertionFailure() << "GetObject(" << id << ") answers another object";
      if ((o->Flags & OF_Removed) && !t.AwaitsPurge(id))
        return ::testing::AssertionFailure() << "removed object " << id << " is not queued for the purge";
    }
  }
  if (inSlots != t.Held())
    return ::testing::AssertionFailure() << inSlots << " objects in the slots, counted " << t.Held();
  if (inSlots > TABLE_MaxObjects)
    return ::testing::AssertionFailure() << inSlots << " objects beyond the limit";
  return ::testing::AssertionSuccess();
}

} // namespace table_testing
