#include "world/units/unit_type.h"

#include <algorithm>
#include <new>

#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/result.h"

namespace {

// Five 32-bit words, the TypeID and four Data words, as WriteCarriedItems puts them out.
constexpr uint32_t UNIT_ItemRecord = 20;

} // namespace

namespace {

// A carried item's record, and a unit type's fields after its start items
// in record order (MuzzleLying from version 3 on, Capabilities from 2 on
// and FireMoment in version 4 between and after the lists).
template <typename I> auto ItemFields(I &item) {
  return record_fields(item.TypeID, item.Data);
}
template <typename T> auto BodyFields(T &t) {
  return record_fields(t.MaxHealth, t.DamageThreshold, t.Speed, t.SightRange, t.WeaponType, t.HitEffectType,
                       t.Regen, t.MuzzleStanding);
}

} // namespace

int ReadCarriedItems(file_stream &f, carried_items &out) {
  uint32_t n;
  if (!ReadU32(&f, n)) return RES_Fail;
  if (n > UNIT_MaxItems || n > FileSize(&f) / UNIT_ItemRecord) {
    LogPrint(LOG_Error, "ReadCarriedItems : %u carried items cannot be in the record", n);
    return RES_Fail;
  }
  carried_items items;
  items.Reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    carried_item item;
    if (!ReadFields(f, ItemFields(item))) return RES_Fail;
    if (!items.PushBack(item)) return RES_NoMemory;
  }
  out = items;
  return RES_Ok;
}

int WriteCarriedItems(file_stream &f, const carried_items &items) {
  if (!WriteU32(&f, uint32_t(items.Size()))) return RES_Fail;
  for (const carried_item &item : items)
    if (!WriteFields(f, ItemFields(item))) return RES_Fail;
  return RES_Ok;
}

int unit_type::Write(file_stream &f) const {
  if (!WriteI32(f, 4) || object_type::Write(f) != RES_Ok || WriteCarriedItems(f, StartItems) != RES_Ok ||
      !WriteFields(f, BodyFields(*this)) || !WriteFields(f, record_fields(MuzzleLying, Params)) ||
      !WriteFields(f, record_fields(Capabilities, FireMoment)))
    return RES_Fail;
  return RES_Ok;
}

int unit_type::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadVersionBetween(f, version, 1, 4, "unit_type::Read")) return r;
  if (object_type::Read(f) != RES_Ok) {
    LogPrint(LOG_Error, "unit_type::Read : the type part of a unit type is unreadable");
    return RES_Fail;
  }
  if (int r = ReadCarriedItems(f, StartItems)) return r == RES_NoMemory ? r : RES_Fail;
  if (!ReadFields(f, BodyFields(*this))) return RES_Fail;
  std::fill(MuzzleLying, MuzzleLying + 3, 0);
  if (version >= 3 && !ReadFields(f, record_fields(MuzzleLying))) return RES_Fail;
  if (!ReadFields(f, record_fields(Params))) return RES_Fail;
  Capabilities = 0;
  if (version >= 2 && !ReadFields(f, record_fields(Capabilities))) return RES_Fail;
  std::fill(FireMoment, FireMoment + 4, 0);
  if (version == 4 && !ReadFields(f, record_fields(FireMoment))) return RES_Fail;
  return RES_Ok;
}

sprite *unit_type::GetPreviewSprite() {
  // The order of Anims decides, not that of the ids: a record with ID 30 listed before one with ID
  // 7 wins.
  for (anim_record &r : Anims)
    if ((r.ID == 7 || r.ID == 11 || r.ID == 30) && r.FrameCount != 0) return FrameSprite(r.FirstFrame);
  return nullptr;
}

int32_t unit_type::FireMomentOf(int32_t actionCode) const {
  int index = actionCode - 15;
  if (index < 0 || index > 3) return 0;
  // For action 16 a byte of 50 gives 12800. A byte of 120 is cut to 99 and gives 25344, just under
  // the 25600 of a full hundred; a negative one gives 0.
  return std::clamp<int32_t>(FireMoment[index], 0, 99) * 256;
}

int unit_variant_type::Write(file_stream &f) const {
  return WriteI32(f, 1) && unit_type::Write(f) == RES_Ok ? RES_Ok : RES_Fail;
}

int unit_variant_type::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadVersion(f, version, {1}, "unit_variant_type::Read")) return r;
  return unit_type::Read(f) == RES_Ok ? RES_Ok : RES_Fail;
}

void unit_variant_type::SetDefaults() {
  object_type::SetDefaults();
  Flags = (Flags & ~(TF_ClassMask | TF_SubclassMask)) | CLASSBYTE_Variant;
}
