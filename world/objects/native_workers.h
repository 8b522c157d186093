#pragma once
// The native workers: common effects that a level script's worker
// function can add to its type's events without writing them in Lua. Each
// adds its effect for the events it knows and hands every event on to the
// native Work of the type the event concerns, so the type's ordinary
// handling still happens:
//
//   wrk_GunFlash   EV_Spawned: a rising flash (type WORKER_FlashType) at the
//                  object, living 20 to 35 steps
//   wrk_Explosion  EV_Spawned: an explosion (type WORKER_ExplosionType) at
//                  the object, living 30 to 45 steps
//   wrk_AmmoBox    EV_Use: the user's ammunition refilled to its weapon's
//                  magazine, answering 1 (the box is used up, also when the
//                  weapon is unknown); EV_Carry: 0 (the box stays carried)
//   wrk_Jeep       EV_Tick of a unit or vehicle below a quarter of its
//                  type's MaxHealth, on every 16th of its ticks and not
//                  hidden: a rising puff of smoke (type WORKER_SmokeType)
//                  from a random point of its footprint, living 50 to 65
//                  steps
//
// The subject and arguments are what the event's shape (object_events.h)
// says they are, and only that is taken from them: the object of an object
// event, the carried-item record and the item type of EV_Use and EV_Carry,
// the type of EV_Fire. The type handed the event is the object's type, the
// item type or the fired type accordingly. Effects need objects of the
// right kind: a particle to take a life, a unit to take ammunition or to
// smoke. A type id the level lacks, or a type that is no particle type,
// gives no effect.
//
// A script never hands over an address: it passes on the handles it was
// given (object_workers.h), and CallNativeWorker takes each back through
// the world's handle table as the kind the event's shape names; a number
// that is no live handle of that kind stands for nothing.
#include <cstdint>

#include "world/objects/object_events.h"

class world;

// The type ids of the workers' effects, which a level's library must hold.
enum : int32_t {
  WORKER_FlashType = 2838,
  WORKER_ExplosionType = 2699,
  WORKER_SmokeType = 2819,
};

int wrk_GunFlash(world &w, event_arg subject, int event, event_arg a, event_arg b);
int wrk_Explosion(world &w, event_arg subject, int event, event_arg a, event_arg b);
int wrk_AmmoBox(world &w, event_arg subject, int event, event_arg a, event_arg b);
int wrk_Jeep(world &w, event_arg subject, int event, event_arg a, event_arg b);

enum class native_worker : uint8_t { GunFlash, Explosion, AmmoBox, Jeep };

// A worker called by a script with the four numbers its worker function
// was given, the handles resolved first (0 for the world's having no
// script, and so no handles).
int CallNativeWorker(native_worker which, world &w, int32_t subject, int event, int32_t a, int32_t b);
