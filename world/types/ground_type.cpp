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

int ground_type::Write(file_stream &f) const {
  uint8_t tail[5] = {Extra, Quarters[0], Quarters[1], Quarters[2], Quarters[3]};
  if (!WriteI32(f, GROUND_Version) || object_type::Write(f) != RES_Ok || !FileWrite(&f, tail, sizeof tail))
    return RES_Fail;
  return RES_Ok;
}

int ground_type::Read(file_stream &f) {
  int32_t version;
  if (!ReadI32(f, version)) return RES_Fail;
  if (version != GROUND_Version) return RES_Version;
  const int r = object_type::Read(f);
  if (r != RES_Ok) return r == RES_Version ? RES_Version : RES_Fail;
  uint8_t tail[5];
  if (!FileRead(&f, tail, sizeof tail)) return RES_Fail;
  for (int i = 1; i < 5; ++i)
    if (tail[i] > GROUND_MaxClass) {
      LogPrint(LOG_Error, "ground_type::Read : quarter class %u in type %d", tail[i], TypeID);
      return RES_Fail;
    }
  Extra = tail[0];
  std::memcpy(Quarters, tail + 1, sizeof Quarters);
  return RES_Ok;
}

int32_t ground_type::GetKind() const {
  return KIND_Ground;
}

void ground_type::SetDefaults() {
  object_type::SetDefaults();
  SizeX = SizeY = fixed(32);
  SizeZ = fixed(2);
  HotX = 30;
  HotY = 0;
  Flags = (Flags & ~0xFFu) | WithSubclass(CLASS_Ground, 1);
  Extra = 191;
  std::memset(Quarters, 0, sizeof Quarters);
}

std::unique_ptr<base_type> ground_type::Clone() const {
  std::unique_ptr<ground_type> copy(new (std::nothrow) ground_type);
  if (!copy) return nullptr;
  copy->CopyFrom(*this);
  copy->Extra = Extra;
  std::memcpy(copy->Quarters, Quarters, sizeof Quarters);
  return copy;
}

int32_t ground_type::GetQuarterCost(int qx, int qy) const {
  if (qx < 0 || qx > 1 || qy < 0 || qy > 1) return 0;
  return PassabilityCost(Quarters[qx * 2 + qy]);
}
