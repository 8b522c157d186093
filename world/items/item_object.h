#pragma once
// An item lying on the map: a world object with its place in the loop of
// its type's animation 1, and four words of state that are kept and saved.
//
// Record (little-endian): u32 version 1, the world_object record, i32
// Progress, then the four words of Spare.
#include <cstdint>
#include <memory>

#include "world/objects/world_object.h"
#include "world/types/object_kinds.h"

class item_object : public family_kind<item_object, KIND_Item, world_object> {
public:
  // The world object's fields, Progress and Spare 0, and the frame the
  // first of animation 1 when the type has one.
  int Init(object_type *type, fixed x, fixed y, fixed z, object_world *world) override;
  int Write(file_stream &f) const override;
  // World must be set first. RES_Ok; RES_Version for another version; RES_Fail
  // for a short record or a failing world_object record.
  int Read(file_stream &f) override;

  // One world step of the animation: Progress moves on by the speed of
  // the type's animation 1 and starts again at 0 past a whole cycle; the
  // frame follows it. Nothing without animation 1.
  void Animate();

  // 0 to ANIM_Cycle: where in animation 1's cycle the item is.
  int32_t Progress = 0;
  // Kept, copied and saved; nothing reads them.
  int32_t Spare[4] = {};
};
