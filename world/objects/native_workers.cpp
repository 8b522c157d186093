#include "world/objects/native_workers.h"

#include "engine/random_table.h"
#include "world/objects/object_workers.h"
#include "world/objects/world_object.h"
#include "world/particles/particle_object.h"
#include "world/types/object_type.h"
#include "world/units/unit_object.h"
#include "world/weapons/weapon_type.h"
#include "world/world.h"

namespace {

int32_t NextRandom() {
  return GetRandom().Raw;
}

// The world object an event is about; null for events about records or
// types.
world_object *EventObject(int event, event_arg subject) {
  return EventShape(event).Subject == event_ref::Object ? EventPointer<world_object>(subject) : nullptr;
}

// The type whose native Work an event goes on to.
object_type *EventType(int event, event_arg subject, event_arg b) {
  // There are three routes to the type: the object's own, the subject itself (EV_Fire), or
  // argument b (EV_Use and EV_Carry, whose subject is an item record).
  const event_shape shape = EventShape(event);
  if (shape.Subject == event_ref::Object) {
    world_object *obj = EventPointer<world_object>(subject);
    return obj ? obj->Type : nullptr;
  }
  if (shape.Subject == event_ref::Type) return EventPointer<object_type>(subject);
  return shape.B == event_ref::Type ? EventPointer<object_type>(b) : nullptr;
}

// A null object or type answers 0 and runs nothing.
int PassOn(event_arg subject, int event, event_arg a, event_arg b) {
  object_type *type = EventType(event, subject, b);
  return type ? type->Work(subject, event, a, b) : 0;
}

// A particle of the type at the point; null (and nothing spawned) when the
// level lacks the type or it is no particle type.
particle_object *SpawnEffect(world &w, int32_t typeId, fixed x, fixed y, fixed z) {
  particle_type *type = As<particle_type>(w.FindType(typeId));
  return type ? As<particle_object>(w.SpawnObject(*type, x, y, z)) : nullptr;
}

// A rising effect at the object when it is spawned, living base + r / 16
// steps.
void SpawnedEffect(world &w, world_object *obj, int32_t typeId, int32_t base, bool rising) {
  if (!obj) return;
  particle_object *p = SpawnEffect(w, typeId, obj->X, obj->Y, obj->Z);
  if (!p) return;
  // For r from 0 to 255 the division adds 0 to 15 steps: r = 200 adds 12, so a flash of base 20
  // lives 32. Total and remaining life start equal.
  p->LifeTotal = p->LifeLeft = base + NextRandom() / 16;
  if (rising) p->Velocity.z = fixed::FromRaw(NextRandom());
}

} // namespace

int wrk_GunFlash(world &w, event_arg subject, int event, event_arg a, event_arg b) {
  if (event == EV_Spawned) SpawnedEffect(w, EventObject(event, subject), WORKER_FlashType, 20, true);
  return PassOn(subject, event, a, b);
}

int wrk_Explosion(world &w, event_arg subject, int event, event_arg a, event_arg b) {
  if (event == EV_Spawned) SpawnedEffect(w, EventObject(event, subject), WORKER_ExplosionType, 30, false);
  return PassOn(subject, event, a, b);
}

int wrk_AmmoBox(world &w, event_arg subject, int event, event_arg a, event_arg b) {
  if (event == EV_Use) {
    const item_use *use = EventPointer<item_use>(a);
    if (unit_object *user = use ? As<unit_object>(use->User) : nullptr)
      if (const weapon_type *weapon = As<weapon_type>(w.FindType(user->WeaponType)))
        user->Ammo = weapon->Magazine;
    return 1;
  }
  if (event == EV_Carry) return 0;
  return PassOn(subject, event, a, b);
}

int wrk_Jeep(world &w, event_arg subject, int event, event_arg a, event_arg b) {
  if (event == EV_Tick)
    if (unit_object *unit = As<unit_object>(EventObject(event, subject)); unit && unit->Type) {
      if (unit->Health < (unit->UnitType()->MaxHealth >> 2) && unit->TickCount % 16 == 0 &&
          !(unit->Flags & OF_Hidden)) {
        const int32_t r2 = GetRandom2().Raw;
        const int32_t r1 = NextRandom();
        const fixed x = unit->X + fixed::FromRaw(int32_t((int64_t(unit->SizeX.Raw) * r1) >> 8));
        const fixed y = unit->Y + fixed::FromRaw(int32_t((int64_t(unit->SizeY.Raw) * r2) >> 8));
        if (particle_object *p = SpawnEffect(w, WORKER_SmokeType, x, y, unit->Z + fixed(1))) {
          p->LifeTotal = p->LifeLeft = 50 + NextRandom() / 16;
          p->Velocity.z = fixed::FromRaw(NextRandom() + 256);
        }
      }
    }
  return PassOn(subject, event, a, b);
}

int CallNativeWorker(native_worker which, world &w, int32_t subject, int event, int32_t a, int32_t b) {
  object_workers *workers = w.Workers();
  if (!workers) return 0;
  const event_shape shape = EventShape(event);
  auto resolve = [&](event_ref kind, int32_t v) -> event_arg {
    return kind == event_ref::Number ? event_arg(v) : workers->Handles.Resolve(v, kind);
  };
  const event_arg s = resolve(shape.Subject, subject), ra = resolve(shape.A, a), rb = resolve(shape.B, b);
  switch (which) {
  case native_worker::GunFlash:
    return wrk_GunFlash(w, s, event, ra, rb);
  case native_worker::Explosion:
    return wrk_Explosion(w, s, event, ra, rb);
  case native_worker::AmmoBox:
    return wrk_AmmoBox(w, s, event, ra, rb);
  case native_worker::Jeep:
    return wrk_Jeep(w, s, event, ra, rb);
  }
  return 0;
}
