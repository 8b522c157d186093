#pragma once
// Types that the tests of built levels share (the record pin, the restored
// scenes): directional animations and a fighting soldier, put into a level
// builder's library.
#include <cstdint>
#include <initializer_list>

#include "engine/fixed.h"
#include "tools/level_builder/level_builder.h"
#include "world/types/anim_record.h"
#include "world/units/unit_action.h"
#include "world/units/unit_type.h"

namespace built_types {

// A directional animation of 16 frames, a cycle of 8 steps, for each code.
inline void Directional(object_type &t, std::initializer_list<int32_t> codes) {
  for (int32_t code : codes) {
    dir_anim_record r(code);
    r.FrameCount = 16;
    r.Speed = ANIM_Cycle / 8;
    t.Anims.PushBack(r);
  }
}

// An infantry type that walks, lies, fires the weapon and dies, seeing
// sight px about it; null when the builder refuses it.
inline unit_type *AddFighter(level_builder &b, int32_t id, const char *name, int32_t weapon, int32_t sight) {
  auto *t = static_cast<unit_type *>(
      b.AddType(KIND_Unit, id, name, uint32_t(TF_Active) | CLASS_Infantry | (1u << 4), 12, 12, 24));
  if (!t) return nullptr;
  Directional(*t, {UA_Stand, UA_Lie, UA_LieDown, UA_GetUp, UA_Walk, UA_Crawl, UA_DieStanding, UA_DieLying,
                   UA_Fire, UA_FireLying});
  t->MaxHealth = 25600;
  t->Speed = 3200;
  t->SightRange = fixed(sight).Raw;
  t->WeaponType = weapon;
  t->MuzzleStanding[0] = 10;
  t->FireMoment[0] = t->FireMoment[1] = 30;
  t->Capabilities = CAP_Move | CAP_Attack | CAP_Guard | CAP_Lie | CAP_Leave;
  return t;
}

} // namespace built_types
