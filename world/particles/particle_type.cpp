#include "world/particles/particle_type.h"

#include <new>

#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/result.h"
#include "world/particles/particle_object.h"

namespace {

bool WritePoint(file_stream &f, const point3d &p) {
  return WriteI32s(f, {p.x.Raw, p.y.Raw, p.z.Raw});
}

point3d PointOf(const int32_t *v) {
  return point3d(fixed::FromRaw(v[0]), fixed::FromRaw(v[1]), fixed::FromRaw(v[2]));
}

} // namespace

int particle_type::Write(file_stream &f) const {
  if (!WriteI32(f, 1) || object_type::Write(f) != RES_Ok || !WriteI32s(f, {Directions, ParticleFlags}))
    return RES_Fail;
  return RES_Ok;
}

int particle_type::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadVersion(f, version, {1}, "particle_type::Read")) return r;
  if (object_type::Read(f) != RES_Ok) {
    LogPrint(LOG_Error, "particle_type::Read : the type part of a particle type is unreadable");
    return RES_Fail;
  }
  int32_t v[2];
  if (!ReadI32s(f, v, 2)) return RES_Fail;
  Directions = v[0];
  ParticleFlags = v[1];
  if (Directions < 1 || Directions > ANIM_MaxDirections) {
    LogPrint(LOG_Error, "particle_type::Read : type %d has %d directions", TypeID, Directions);
    return RES_Fail;
  }
  for (const anim_record &r : Anims)
    if (r.Speed == 0) {
      LogPrint(LOG_Error, "particle_type::Read : animation %d of type %d has speed 0", r.ID, TypeID);
      return RES_Fail;
    }
  return RES_Ok;
}

std::unique_ptr<base_type> particle_type::Clone() const {
  return MakeCopy(*this);
}

void particle_type::CopyFrom(const particle_type &other) {
  if (this == &other) return;
  object_type::CopyFrom(other);
  Directions = other.Directions;
  ParticleFlags = other.ParticleFlags;
}

int particle_type::Work(event_arg subject, int event, event_arg, event_arg) {
  if (event == EV_Tick)
    if (particle_object *p = AsParticle(EventPointer<world_object>(subject)); p && p->Type == this) p->Step();
  return 0;
}

int emitter_type::Write(file_stream &f) const {
  if (!WriteI32(f, 3) || particle_type::Write(f) != RES_Ok ||
      !WriteI32s(f, {Life, ParticleType, Count, OffTicks, OnTicks}) || !WritePoint(f, AccelAxis) ||
      !WriteI32s(f, {AccelMin.Raw, AccelMax.Raw, AccelCone.Raw}) || !WritePoint(f, EmitAxis) ||
      !WriteI32s(f, {SpeedMin.Raw, SpeedMax.Raw, SpeedCone.Raw, LifeMin, LifeMax}) ||
      !FileWrite(&f, &Radial, 1) || !WriteI32(f, Damping.Raw) || !WritePoint(f, AxisSpin) ||
      !WritePoint(f, Spin))
    return RES_Fail;
  return RES_Ok;
}

int emitter_type::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadVersionBetween(f, version, 1, 3, "emitter_type::Read")) return r;
  if (particle_type::Read(f) != RES_Ok) return RES_Fail;
  // Life, ParticleType, Count, OffTicks, [OnTicks], AccelAxis (3), AccelMin,
  // AccelMax, AccelCone, EmitAxis (3), SpeedMin, SpeedMax, SpeedCone,
  // LifeMin, LifeMax.
  int32_t v[19];
  const int head = version == 1 ? 4 : 5;
  if (!ReadI32s(f, v, head) || !ReadI32s(f, v + 5, 14)) return RES_Fail;
  if (version == 1) v[4] = 0;
  uint8_t radial;
  int32_t tail[7] = {};
  if (!FileRead(&f, &radial, 1) || !ReadI32s(f, tail, version == 3 ? 7 : 4)) return RES_Fail;
  Life = v[0];
  ParticleType = v[1];
  Count = v[2];
  OffTicks = v[3];
  OnTicks = v[4];
  AccelAxis = PointOf(v + 5);
  AccelMin = fixed::FromRaw(v[8]);
  AccelMax = fixed::FromRaw(v[9]);
  AccelCone = fixed::FromRaw(v[10]);
  EmitAxis = PointOf(v + 11);
  SpeedMin = fixed::FromRaw(v[14]);
  SpeedMax = fixed::FromRaw(v[15]);
  SpeedCone = fixed::FromRaw(v[16]);
  LifeMin = v[17];
  LifeMax = v[18];
  Radial = radial;
  Damping = fixed::FromRaw(tail[0]);
  AxisSpin = PointOf(tail + 1);
  Spin = PointOf(tail + 4);
  if (Count < 0 || Count > PARTICLE_MaxCount) {
    LogPrint(LOG_Error, "emitter_type::Read : emitter type %d spawns %d particles a phase", TypeID, Count);
    return RES_Fail;
  }
  return RES_Ok;
}

std::unique_ptr<base_type> emitter_type::Clone() const {
  return MakeCopy(*this);
}

void emitter_type::CopyFrom(const emitter_type &other) {
  if (this == &other) return;
  particle_type::CopyFrom(other);
  Life = other.Life;
  ParticleType = other.ParticleType;
  Count = other.Count;
  OffTicks = other.OffTicks;
  OnTicks = other.OnTicks;
  AccelAxis = other.AccelAxis;
  AccelMin = other.AccelMin;
  AccelMax = other.AccelMax;
  AccelCone = other.AccelCone;
  EmitAxis = other.EmitAxis;
  SpeedMin = other.SpeedMin;
  SpeedMax = other.SpeedMax;
  SpeedCone = other.SpeedCone;
  AxisSpin = other.AxisSpin;
  Damping = other.Damping;
  LifeMin = other.LifeMin;
  LifeMax = other.LifeMax;
  Radial = other.Radial;
  Spin = other.Spin;
}

int emitter_type::Work(event_arg subject, int event, event_arg, event_arg) {
  if (event == EV_Tick)
    if (emitter_object *e = AsEmitter(EventPointer<world_object>(subject)); e && e->Type == this) {
      e->EmitterStep();
      e->Step();
    }
  return 0;
}

particle_type *AsParticleType(object_type *type) {
  if (!type) return nullptr;
  const int32_t kind = type->GetKind();
  return kind == KIND_Particle || kind == KIND_Emitter ? static_cast<particle_type *>(type) : nullptr;
}
