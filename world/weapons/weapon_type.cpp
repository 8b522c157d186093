#include "world/weapons/weapon_type.h"

#include <new>

#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/result.h"

namespace {

// A weapon's fields after its object type record, in record order (as
// version 1 has them; version 2 adds FlashType, version 3 Accuracy).
template <typename W> auto WeaponFields(W &w) {
  return record_fields(w.Mode, w.Spare, w.Range, w.ShotSpeed, w.Magazine, w.AmmoPerShot, w.ShotDelay,
                       w.AmmoType, w.ImpactEffectType, w.TrailType);
}

} // namespace

int weapon_type::Write(file_stream &f) const {
  if (!WriteI32(f, 3) || object_type::Write(f) != RES_Ok || !WriteFields(f, WeaponFields(*this)) ||
      !WriteFields(f, record_fields(FlashType, Accuracy)))
    return RES_Fail;
  return RES_Ok;
}

int weapon_type::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadVersionBetween(f, version, 1, 3, "weapon_type::Read")) return r;
  if (object_type::Read(f) != RES_Ok) {
    LogPrint(LOG_Error, "weapon_type::Read : the type part of a weapon is unreadable");
    return RES_Fail;
  }
  if (!ReadFields(f, WeaponFields(*this))) return RES_Fail;
  if (version == 2) Accuracy = 0;
  if (version == 2 && !ReadFields(f, record_fields(FlashType))) return RES_Fail;
  if (version == 3 && !ReadFields(f, record_fields(FlashType, Accuracy))) return RES_Fail;
  return RES_Ok;
}

void weapon_type::SetDefaults() {
  object_type::SetDefaults();
  // Follows the base defaults so the class is applied to the Flags they leave.
  Flags = WithClass(Flags, CLASS_Weapon);
  Mode = 0;
  Range = 100;
  Spare = 0;
  ShotSpeed = 0;
  Magazine = 100;
  AmmoPerShot = 1;
  ShotDelay = 10;
  Accuracy = 0;
  AmmoType = ImpactEffectType = TrailType = FlashType = 0;
}
