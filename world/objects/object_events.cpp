/*
 * Maps an event code to what its subject and two arguments are, which decides whether a script's
 * number is resolved as a handle and what a worker may cast it to.
 */
#include "world/objects/object_events.h"

event_shape EventShape(int event) {
  using enum event_ref;
  switch (event) {
  case EV_Tick:
  case EV_Spawned:
    return {Object, Number, Number};
  case EV_Hit:
    return {Object, Object, Number};
  case EV_Use:
    return {ItemRecord, UseRecord, Type};
  case EV_Carry:
    return {ItemRecord, Object, Type};
  case EV_Fire:
    return {Type, Object, Object};
  case EV_Alert:
    return {Object, Object, Object};
  default:
    // Whatever else is sent concerns an object.
    return {Object, Number, Number};
  }
}
