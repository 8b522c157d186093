#pragma once
// An item type (KIND_Item): a thing that lies on the map until infantry
// pick it up into their carried items. While it lies there, an active
// item loops its animation 1; carried as a unit's weapon-like tool, the
// type answers EV_Fire by putting its effect object at the target.
//
// Record (little-endian): u32 version 3, the object_type record, then
// ITEM_ParamCount x i32 Params. Also read: version 2 with only the first
// eight parameters; version 1 with 16 bytes b[0..15] spread as Params[0] =
// b[0] (unsigned), Params[1..3] = the i32 at b[1], b[5] and b[9],
// Params[4..6] = b[7], b[8], b[9] (signed). Parameters a record does not
// carry become 0.
#include <cstdint>

#include "world/types/object_type.h"

constexpr int ITEM_ParamCount = 16;

// What the entries of Params stand for where the game reads them; the
// others are kept, copied and saved.
enum : int {
  // Type id of the object EV_Fire puts at the target.
  ITEM_EffectType = 7,
};

// The life in world steps of a particle that an item's EV_Fire makes.
constexpr int32_t ITEM_ParticleLife = 20;

class item_type : public family_kind<item_type, KIND_Item, object_type> {
public:
  int Write(file_stream &f) const override;
  // RES_Ok; RES_Version for another version; RES_Fail for a short record or a
  // failing object_type record. Nothing but the object_type's fields changes on
  // a failure.
  int Read(file_stream &f) override;
  // The object type's defaults, every parameter 0, the item class.
  void SetDefaults() override;

  // EV_Tick (subject an item object of the type): the next frame of
  // animation 1. EV_Fire (subject this type, b the target object): a new
  // object of the effect type centred on the target's box; a particle made
  // so lives ITEM_ParticleLife steps, an emitter its type's life. Always 0.
  int Work(event_arg subject, int event, event_arg a, event_arg b) override;

  int32_t Params[ITEM_ParamCount] = {};
};
