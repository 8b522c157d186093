#pragma once
// Object events. Whatever happens to an object is sent to a type, which
// decides: a type that names a worker (a Lua global function) hands every
// event to it, any other runs its native Work. An event is a subject, a code
// and two arguments; which of them point at something depends on the code:
//
//   code        subject               a                    b
//   EV_Tick     the object            0                    0
//   EV_Hit      the object hit        the attacker         the damage (0 miss)
//   EV_Spawned  the new object        0                    0
//   EV_Use      carried-item record   the use record       the item type
//   EV_Carry    carried-item record   the carrying unit    the item type
//   EV_Fire     the weapon/item type  the shooting unit    the target object
//   EV_Alert    the ally              the unit attacked    the attacker
//
// Arguments are pointer-sized so that a pointer travels intact. A worker
// never sees an address: each pointer becomes a handle that stands for it
// only while the call lasts (object_handles), and the native workers that
// a script hands the values back to take them through the same table.
#include <cstdint>

enum : int {
  EV_Tick = 1,
  EV_Hit = 3,
  EV_Spawned = 5,
  EV_Use = 6,
  EV_Carry = 7,
  EV_Fire = 8,
  EV_Alert = 9,
};

// A subject or argument of an event: a number, or a pointer as a number.
using event_arg = intptr_t;

template <typename T> event_arg EventArg(T *p) {
  return reinterpret_cast<event_arg>(p);
}
template <typename T> T *EventPointer(event_arg a) {
  return reinterpret_cast<T *>(a);
}

// What a subject or argument is.
enum class event_ref : uint8_t {
  Number,     // a plain number, passed on as it is
  Object,     // a world_object
  Type,       // an object_type
  ItemRecord, // a unit's carried-item record
  UseRecord,  // the record of an item's use {user, target point}
};

struct event_shape {
  event_ref Subject, A, B;
};

// The shape of an event code; codes that are not events concern an object
// and carry two numbers.
event_shape EventShape(int event);
