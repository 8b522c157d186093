#include "world/particles/particle_type.h"

#include <new>

#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/result.h"
#include "world/particles/particle_object.h"

int particle_type::Write(file_stream &f) const {
  if (!WriteI32(f, 1) || object_type::Write(f) != RES_Ok ||
      !WriteFields(f, record_fields(Directions, ParticleFlags)))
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
  if (!ReadFields(f, record_fields(Directions, ParticleFlags))) return RES_Fail;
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

int particle_type::Work(event_arg subject, int event, event_arg, event_arg) {
  if (event == EV_Tick)
    if (particle_object *p = As<particle_object>(EventPointer<world_object>(subject)); p && p->Type == this)
      p->Step();
  return 0;
}

namespace {

// An emitter type's fields after its particle type record, in record
// order: OnTicks (version 2 on) between the two lists, Spin (version 3)
// after them.
template <typename E> auto PhaseFields(E &e) {
  return record_fields(e.Life, e.ParticleType, e.Count, e.OffTicks);
}
template <typename E> auto EmissionFields(E &e) {
  return record_fields(e.AccelAxis, e.AccelMin, e.AccelMax, e.AccelCone, e.EmitAxis, e.SpeedMin, e.SpeedMax,
                       e.SpeedCone, e.LifeMin, e.LifeMax, e.Radial, e.Damping, e.AxisSpin);
}

} // namespace

int emitter_type::Write(file_stream &f) const {
  if (!WriteI32(f, 3) || particle_type::Write(f) != RES_Ok || !WriteFields(f, PhaseFields(*this)) ||
      !WriteFields(f, record_fields(OnTicks)) || !WriteFields(f, EmissionFields(*this)) ||
      !WriteFields(f, record_fields(Spin)))
    return RES_Fail;
  return RES_Ok;
}

int emitter_type::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadVersionBetween(f, version, 1, 3, "emitter_type::Read")) return r;
  if (particle_type::Read(f) != RES_Ok) return RES_Fail;
  OnTicks = 0;
  Spin = point3d();
  if (!ReadFields(f, PhaseFields(*this)) || (version >= 2 && !ReadFields(f, record_fields(OnTicks))) ||
      !ReadFields(f, EmissionFields(*this)) || (version == 3 && !ReadFields(f, record_fields(Spin))))
    return RES_Fail;
  if (Count < 0 || Count > PARTICLE_MaxCount) {
    LogPrint(LOG_Error, "emitter_type::Read : emitter type %d spawns %d particles a phase", TypeID, Count);
    return RES_Fail;
  }
  return RES_Ok;
}

int emitter_type::Work(event_arg subject, int event, event_arg, event_arg) {
  if (event == EV_Tick)
    if (emitter_object *e = As<emitter_object>(EventPointer<world_object>(subject)); e && e->Type == this) {
      e->EmitterStep();
      e->Step();
    }
  return 0;
}
