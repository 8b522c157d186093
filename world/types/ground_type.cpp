#include "world/types/ground_type.h"

#include <cstring>
#include <new>

#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/result.h"

namespace {

constexpr int32_t GROUND_Version = 1;

} // namespace

int32_t PassabilityCost(uint32_t cls) {
  constexpr int32_t GROUND_Blocked = 10000;
  return cls == 5 || cls == 6 || cls == GROUND_MaxClass ? GROUND_Blocked : 0;
}

namespace {

// A ground type's fields after its object type record, in record order.
template <typename E, typename Q> auto GroundFields(E &extra, Q &quarters) {
  return record_fields(extra, quarters);
}

} // namespace

int ground_type::Write(file_stream &f) const {
  if (!WriteI32(f, GROUND_Version) || object_type::Write(f) != RES_Ok ||
      !WriteFields(f, GroundFields(Extra, Quarters)))
    return RES_Fail;
  return RES_Ok;
}

int ground_type::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadVersion(f, version, {GROUND_Version})) return r;
  const int r = object_type::Read(f);
  if (r != RES_Ok) return r == RES_Version ? RES_Version : RES_Fail;
  // The quarters are checked before they are taken.
  uint8_t extra, quarters[4];
  if (!ReadFields(f, GroundFields(extra, quarters))) return RES_Fail;
  for (uint8_t q : quarters)
    if (q > GROUND_MaxClass) {
      LogPrint(LOG_Error, "ground_type::Read : quarter class %u in type %d", q, TypeID);
      return RES_Fail;
    }
  Extra = extra;
  std::memcpy(Quarters, quarters, sizeof Quarters);
  return RES_Ok;
}

void ground_type::SetDefaults() {
  // Runs first so that the ground values below have the last word.
  object_type::SetDefaults();
  SizeX = SizeY = fixed(32);
  SizeZ = fixed(2);
  HotX = 30;
  HotY = 0;
  Flags = (Flags & ~0xFFu) | WithSubclass(CLASS_Ground, 1);
  Extra = 191;
  std::memset(Quarters, 0, sizeof Quarters);
}

int32_t ground_type::GetQuarterCost(int qx, int qy) const {
  if (qx < 0 || qx > 1 || qy < 0 || qy > 1) return 0;
  // Quarter (1, 0) reads index 1 * 2 + 0 = 2.
  return PassabilityCost(Quarters[qx * 2 + qy]);
}
