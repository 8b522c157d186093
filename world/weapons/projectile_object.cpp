#include "world/weapons/projectile_object.h"

#include <cmath>
#include <new>

#include "engine/containers/clone_list.h"
#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/result.h"
#include "world/types/object_type.h"

namespace {

// The first frame of animation 1, or the frame Init left.
void TakeFirstFrame(world_object &obj) {
  // Type is used without a null test, so this may run only after world_object::Init has succeeded.
  if (const anim_record *r = obj.Type->FindAnimRecord(1)) obj.Frame = r->FirstFrame;
}

} // namespace

int ammo_object::Init(object_type *type, fixed x, fixed y, fixed z, object_world *world) {
  if (world_object::Init(type, x, y, z, world) != RES_Ok) return RES_Fail;
  for (int32_t &v : AmmoState)
    v = 0;
  TakeFirstFrame(*this);
  return RES_Ok;
}

int ammo_object::Write(file_stream &f) const {
  return WriteI32(f, 2) && world_object::Write(f) == RES_Ok && WriteFields(f, record_fields(AmmoState))
             ? RES_Ok
             : RES_Fail;
}

int ammo_object::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadVersion(f, version, {1, 2}, "ammo_object::Read")) return r;
  if (world_object::Read(f) != RES_Ok) {
    LogPrint(LOG_Error, "ammo_object::Read : the object part is unreadable");
    return RES_Fail;
  }
  const int count = version == 2 ? AMMO_StateSize : 5;
  if (!ReadI32s(f, AmmoState, count)) {
    LogPrint(LOG_Error, "ammo_object::Read : the state of object %d is cut short", ID);
    return RES_Fail;
  }
  return RES_Ok;
}

void ammo_object::Draw(renderer &out, int screenX, int screenY) {
  DrawHeldFrame(out, screenX, screenY);
}

int projectile_object::Init(object_type *type, fixed x, fixed y, fixed z, object_world *world) {
  if (world_object::Init(type, x, y, z, world) != RES_Ok) return RES_Fail;
  // The flight reads a TargetID of 0 as no target, so an aimed projectile placed without one does
  // not vanish for a missing target.
  Progress = TargetID = ShooterID = WeaponID = 0;
  AimX = AimY = AimZ = 0;
  VelX = VelY = VelZ = 0;
  // The flight raises Ticks before it tests it, so a new mine first looks for enemies on its 16th
  // tick.
  Ticks = 0;
  TakeFirstFrame(*this);
  return RES_Ok;
}

namespace {

// A projectile's flight after Progress (version 2), in record order; vx,
// vy and vz stand for the velocity.
template <typename P, typename V> auto FlightFields(P &p, V &vx, V &vy, V &vz) {
  return record_fields(p.TargetID, p.ShooterID, p.WeaponID, p.AimX, p.AimY, p.AimZ, vx, vy, vz, p.Ticks);
}

} // namespace

int projectile_object::Write(file_stream &f) const {
  if (!WriteI32(f, 2) || world_object::Write(f) != RES_Ok || !WriteFields(f, record_fields(Progress)) ||
      !WriteFields(f, FlightFields(*this, VelX, VelY, VelZ)))
    return RES_Fail;
  return RES_Ok;
}

int projectile_object::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadVersion(f, version, {1, 2}, "projectile_object::Read")) return r;
  if (world_object::Read(f) != RES_Ok) {
    LogPrint(LOG_Error, "projectile_object::Read : the object part is unreadable");
    return RES_Fail;
  }
  if (!ReadFields(f, record_fields(Progress))) return RES_Fail;
  if (version == 1) return RES_Ok;
  float vel[3];
  if (!ReadFields(f, FlightFields(*this, vel[0], vel[1], vel[2]))) {
    LogPrint(LOG_Error, "projectile_object::Read : the flight of object %d is cut short", ID);
    return RES_Fail;
  }
  // Each step turns the velocity into whole fixed steps: only finite
  // numbers make a position.
  for (float c : vel)
    if (!std::isfinite(c)) {
      LogPrint(LOG_Error, "projectile_object::Read : object %d flies at a velocity that is not a number", ID);
      return RES_Fail;
    }
  VelX = vel[0];
  VelY = vel[1];
  VelZ = vel[2];
  return RES_Ok;
}

void projectile_object::Draw(renderer &out, int screenX, int screenY) {
  DrawHeldFrame(out, screenX, screenY);
}
