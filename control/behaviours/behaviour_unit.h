#pragma once
// What behaviours and their trigger rules need of the unit they run for:
// the unit as a world object and the world it is in, whether it is dead,
// its order slot and its behaviour list, the other units, the front-end of
// the mission and a list for its enemy searches.
// The unit's control part implements it; tests implement it over objects
// they build.
#include <cstdint>

#include "engine/containers/array.h"

class behaviour_list;
class mission_front;
class order_slot;
class world;
class world_object;

class behaviour_unit {
public:
  virtual ~behaviour_unit() = default;

  virtual world_object &Object() = 0;
  // The world the unit is in; null outside one.
  virtual world *World() = 0;
  // Dead: health below 1.
  virtual bool IsDead() const = 0;
  virtual behaviour_list &Behaviours() = 0;
  // The slot the unit's orders go into; null when it takes no orders.
  virtual order_slot *OrderSlot() = 0;
  // The unit with an object id, this one for 0; null when the id names no
  // object or one that is not a unit.
  virtual behaviour_unit *FindUnit(int32_t id) = 0;
  // The front-end of the mission; null when there is none.
  virtual mission_front *Front() = 0;
  // The list the unit's enemy searches fill, kept from one search to the
  // next so that they do not allocate.
  virtual object_array<world_object> &SearchList() = 0;
};
