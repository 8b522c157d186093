#include "world/items/item_type.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/result.h"
#include "world/items/item_object.h"
#include "world/objects/world_object.h"
#include "world/particles/particle_object.h"
#include "world/particles/particle_type.h"
#include "world/world.h"

namespace {

constexpr int32_t ITEM_Version = 3;
// Parameters of a version 2 record; a version 1 record's bytes.
constexpr int ITEM_Version2Params = 8;
constexpr unsigned ITEM_Version1Bytes = 16;

int32_t I32At(const uint8_t *b) {
  return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

// The corner that centres a box of the given size on the target's box
// along one axis, kept inside the range of a coordinate (the world then
// moves it inside its bounds).
fixed CentredOn(fixed at, fixed size, fixed ownSize) {
  // Summed in 64 bits, so that nothing overflows before the clamp. A target at 100 of size 32 and
  // an effect of size 16 give 100 + 16 - 8 = 108, which leaves 8 on either side.
  const int64_t raw = int64_t(at.Raw) + (size / 2).Raw - (ownSize / 2).Raw;
  return fixed::FromRaw(int32_t(std::clamp<int64_t>(raw, INT32_MIN, INT32_MAX)));
}

} // namespace

int item_type::Write(file_stream &f) const {
  if (!WriteI32(f, ITEM_Version) || object_type::Write(f) != RES_Ok) return RES_Fail;
  for (int32_t p : Params)
    if (!WriteI32(f, p)) return RES_Fail;
  return RES_Ok;
}

int item_type::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadVersionBetween(f, version, 1, ITEM_Version, "item_type::Read")) return r;
  if (object_type::Read(f) != RES_Ok) {
    LogPrint(LOG_Error, "item_type::Read : the type part of an item is unreadable");
    return RES_Fail;
  }
  int32_t params[ITEM_ParamCount] = {};
  if (version == 1) {
    uint8_t b[ITEM_Version1Bytes];
    if (!FileRead(&f, b, sizeof b)) return RES_Fail;
    params[0] = b[0];
    params[1] = I32At(b + 1);
    params[2] = I32At(b + 5);
    params[3] = I32At(b + 9);
    params[4] = int8_t(b[7]);
    params[5] = int8_t(b[8]);
    params[6] = int8_t(b[9]);
  } else if (!ReadI32s(f, params, version == 2 ? ITEM_Version2Params : ITEM_ParamCount)) {
    return RES_Fail;
  }
  std::memcpy(Params, params, sizeof Params);
  return RES_Ok;
}

void item_type::SetDefaults() {
  object_type::SetDefaults();
  std::memset(Params, 0, sizeof Params);
  // Set last, so that the item class stands whatever class the base defaults leave in Flags.
  Flags = WithClass(Flags, CLASS_Item);
}

int item_type::Work(event_arg subject, int event, event_arg, event_arg b) {
  if (event == EV_Tick) {
    if (item_object *item = As<item_object>(EventPointer<world_object>(subject))) item->Animate();
  } else if (event == EV_Fire) {
    world_object *target = EventPointer<world_object>(b);
    world *host = target && target->World ? target->World->Level() : nullptr;
    object_type *effect = host ? host->FindType(Params[ITEM_EffectType]) : nullptr;
    if (!effect) return 0;
    world_object *made = host->SpawnObject(*effect, CentredOn(target->X, target->SizeX, effect->SizeX),
                                           CentredOn(target->Y, target->SizeY, effect->SizeY),
                                           CentredOn(target->Z, target->SizeZ, effect->SizeZ));
    // A particle lives ITEM_ParticleLife steps, an emitter its type's life.
    if (particle_object *particle = As<particle_object>(made)) {
      const emitter_type *emitter =
          effect->GetKind() == KIND_Emitter ? static_cast<emitter_type *>(effect) : nullptr;
      particle->LifeTotal = particle->LifeLeft = emitter ? emitter->Life : ITEM_ParticleLife;
    }
  }
  return 0;
}
