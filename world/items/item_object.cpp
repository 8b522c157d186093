#include "world/items/item_object.h"

#include <cstring>
#include <new>

#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/result.h"
#include "world/types/anim_record.h"
#include "world/types/object_type.h"

namespace {

constexpr int32_t ITEM_ObjectVersion = 1;
// The default animation of an item lying on the map.
constexpr int32_t ITEM_IdleAnim = 1;

} // namespace

int item_object::Init(object_type *type, fixed x, fixed y, fixed z, object_world *in) {
  if (int r = world_object::Init(type, x, y, z, in)) return r;
  Progress = 0;
  std::memset(Spare, 0, sizeof Spare);
  if (const anim_record *idle = Type->FindAnimRecord(ITEM_IdleAnim)) Frame = idle->FirstFrame;
  return RES_Ok;
}

namespace {

// An item's fields after its object record.
template <typename Item> auto ItemFields(Item &i) {
  return record_fields(i.Progress, i.Spare);
}

} // namespace

int item_object::Write(file_stream &f) const {
  if (!WriteI32(f, ITEM_ObjectVersion) || world_object::Write(f) != RES_Ok ||
      !WriteFields(f, ItemFields(*this)))
    return RES_Fail;
  return RES_Ok;
}

int item_object::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadVersion(f, version, {ITEM_ObjectVersion}, "item_object::Read")) return r;
  if (world_object::Read(f) != RES_Ok) {
    LogPrint(LOG_Error, "item_object::Read : the object part of an item is unreadable");
    return RES_Fail;
  }
  return ReadFields(f, ItemFields(*this)) ? RES_Ok : RES_Fail;
}

void item_object::Animate() {
  const anim_record *idle = Type ? Type->FindAnimRecord(ITEM_IdleAnim) : nullptr;
  if (!idle) return;
  // In 64 bits, so that a speed from a file cannot wrap the sum; whatever
  // leaves the cycle starts it again.
  const int64_t next = int64_t(Progress) + idle->Speed;
  // A sum equal to ANIM_Cycle is kept; 3 past it gives 0, not 3. Negative sums down to INT32_MIN
  // are kept too.
  Progress = next > ANIM_Cycle || next < INT32_MIN ? 0 : int32_t(next);
  Frame = idle->CyclicFrame(Progress);
}
