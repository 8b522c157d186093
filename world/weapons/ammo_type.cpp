#include "world/weapons/ammo_type.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/result.h"

int ammo_type::Write(file_stream &f) const {
  return WriteI32(f, 1) && object_type::Write(f) == RES_Ok && WriteFields(f, record_fields(DamageBlock))
             ? RES_Ok
             : RES_Fail;
}

int ammo_type::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadVersion(f, version, {1}, "ammo_type::Read")) return r;
  if (object_type::Read(f) != RES_Ok) {
    LogPrint(LOG_Error, "ammo_type::Read : the type part of type %d is unreadable", TypeID);
    return RES_Fail;
  }
  if (!ReadFields(f, record_fields(DamageBlock))) {
    LogPrint(LOG_Error, "ammo_type::Read : the damage block of type %d is cut short", TypeID);
    return RES_Fail;
  }
  return RES_Ok;
}

void ammo_type::SetDefaults() {
  object_type::SetDefaults();
  Flags = WithClass(Flags, CLASS_Ammo);
  for (int32_t &v : DamageBlock)
    v = 0;
}

int32_t WholeToFixed(int32_t whole) {
  // The product is formed in 64 bits: 10,000,000 gives 2,560,000,000 and is held at 2,147,483,647
  // instead of wrapping to a negative value.
  return HeldFixed(int64_t(whole) * 256).Raw;
}

fixed HeldFixed(int64_t raw) {
  return fixed::FromRaw(int32_t(std::clamp<int64_t>(raw, INT32_MIN, INT32_MAX)));
}

int64_t Truncated(double v) {
  // NaN fails both comparisons below and would come out as INT64_MAX. The bounds lie just inside
  // the 64-bit range, so the cast only meets values that fit.
  if (std::isnan(v)) return 0;
  if (v <= -9.2e18) return INT64_MIN;
  return v < 9.2e18 ? int64_t(v) : INT64_MAX;
}

// Three consecutive entries are read, so first must lie from 0 to 5.
shot_damage ammo_type::Damage(int first) const {
  return {fixed::FromRaw(WholeToFixed(DamageBlock[first])),
          fixed::FromRaw(WholeToFixed(DamageBlock[first + 1])),
          fixed::FromRaw(WholeToFixed(DamageBlock[first + 2]))};
}

fixed ammo_type::Radius() const {
  return fixed::FromRaw(WholeToFixed(DamageBlock[DAMAGE_Radius]));
}

uint32_t projectile_type::Flight() const {
  if (Class(Flags) != CLASS_Projectile) return 0;
  const uint32_t s = Subclass(Flags);
  // With 0 for an unknown subclass, Work skips the flight step and only passes the event on.
  return s == FLIGHT_Aimed || s == FLIGHT_Ballistic || s == FLIGHT_Mine ? s : 0;
}
