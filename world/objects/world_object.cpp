#include "world/objects/world_object.h"

#include <new>

#include "engine/audio/audio_system.h"
#include "engine/audio/sound_list.h"
#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/random_table.h"
#include "engine/result.h"
#include "graphics/renderer.h"
#include "platform/sound_library.h"
#include "world/buildings/building_object.h"
#include "world/items/item_object.h"
#include "world/objects/object_world.h"
#include "world/particles/particle_object.h"
#include "world/types/object_type.h"
#include "world/units/unit_object.h"
#include "world/vehicles/vehicle_object.h"
#include "world/weapons/projectile_object.h"

// The type is checked before the first assignment, so a refused object keeps its old state. ID and
// RefCount are not touched here: the object table sets them when it takes the object in.
int world_object::Init(object_type *type, fixed x, fixed y, fixed z, object_world *world) {
  if (!type || !FitsType(*type)) {
    LogPrint(LOG_Error, "world_object::Init : type %d does not make objects of kind 0x%X",
             type ? type->TypeID : 0, unsigned(GetKind()));
    return RES_Fail;
  }
  World = world;
  Type = type;
  X = x;
  Y = y;
  Z = z;
  SizeX = type->SizeX;
  SizeY = type->SizeY;
  SizeZ = type->SizeZ;
  Frame = 0;
  Effects.Clear();
  Side = 0;
  // Assigned, not merged: removed and query marks from earlier use are dropped, and of the type's
  // flags only the hidden one carries over.
  Flags = (type->Flags & TF_Hidden) ? uint32_t(OF_Hidden) : 0u;
  NameText = type->NameText;
  return RES_Ok;
}

namespace {

// The fixed fields after the version word, in record order; typeId stands
// for the type.
template <typename Object, typename Id> auto ObjectFields(Object &o, Id &typeId) {
  return record_fields(o.ID, o.RefCount, o.Flags, typeId, o.X, o.Y, o.Z, o.Frame, o.SizeX, o.SizeY, o.SizeZ,
                       o.Side);
}

} // namespace

int world_object::Write(file_stream &f) const {
  const int32_t typeId = Type ? Type->TypeID : 0;
  if (!WriteFields(f, 2, ObjectFields(*this, typeId)) || Effects.Write(f) != RES_Ok || !WriteI32(f, NameText))
    return RES_Fail;
  return RES_Ok;
}

int world_object::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadVersion(f, version, {1, 2})) return r;
  int32_t typeId;
  if (!ReadFields(f, ObjectFields(*this, typeId))) return RES_Fail;
  // No query runs while objects are read: a stored visit mark means nothing.
  Flags &= ~OF_Queried;
  Type = nullptr;
  if (Effects.Read(f) != RES_Ok) {
    LogPrint(LOG_Error, "world_object::Read : the effects of object %d are unreadable", ID);
    return RES_Fail;
  }
  NameText = 0;
  if (version == 2 && !ReadI32(f, NameText)) return RES_Fail;
  object_type *type = World ? World->FindType(typeId) : nullptr;
  if (!type) {
    LogPrint(LOG_Error, "world_object::Read : object %d names type %d, which the level does not hold", ID,
             typeId);
    return RES_Fail;
  }
  if (!FitsType(*type)) {
    LogPrint(LOG_Error, "world_object::Read : object %d of kind 0x%X names type %d of kind 0x%X", ID,
             unsigned(GetKind()), typeId, unsigned(type->GetKind()));
    return RES_Fail;
  }
  Type = type;
  return RES_Ok;
}

void world_object::Draw(renderer &out, int screenX, int screenY) {
  if (!Type) return;
  if (!(Type->Flags & TF_Active)) {
    // The frame follows from the world clock, so passive objects need no step of their own to
    // animate. This comes before the hidden test, so a hidden object's frame is brought up to date
    // too.
    const anim_record *idle = Type->FindAnimRecord(1);
    if (idle && idle->FrameCount > 1) Frame = idle->LoopFrame(World ? World->TickCount() : 0);
  }
  if (Flags & OF_Hidden) return;
  sprite *image = Type->FrameSprite(Frame);
  if (!image) return;
  out.DrawSpriteTracks(image, screenX - Type->HotX, screenY - Type->HotY, 0, &Effects, false);
}

void world_object::DrawHeldFrame(renderer &out, int screenX, int screenY) {
  if (!Type || (Flags & OF_Hidden)) return;
  sprite *image = Type->FrameSprite(Frame);
  if (image) out.DrawSpriteTracks(image, screenX - Type->HotX, screenY - Type->HotY, 0, &Effects, false);
}

std::unique_ptr<world_object> world_object::Clone() const {
  return std::unique_ptr<world_object>(new (std::nothrow) world_object(*this));
}

int32_t world_object::GetKind() const {
  return KIND_Object;
}

// Kinds are compared through ObjectClassKind because type kinds can share a class: CreateObject
// makes a plain world_object for KIND_Ground too, and its GetKind answers KIND_Object.
bool world_object::FitsType(const object_type &type) const {
  return ObjectClassKind(type.GetKind()) == GetKind();
}

int world_object::PlaySound(int category) {
  if (!Type || !World) return RES_Fail;
  return Type->PlaySoundAt(category, *World, X, Y, Z);
}

int world_object::PlayLoopSound(int, int channel, float vx, float vy, float vz) {
  audio_system *audio = World ? World->Audio() : nullptr;
  platform::sound_library *library = audio ? audio->Library() : nullptr;
  platform::sound_vector at;
  at.X = float(X.Raw) / 256.0f;
  at.Y = float(Y.Raw) / 256.0f;
  at.Z = float(Z.Raw) / 256.0f;
  // A busy channel is moved and kept, so repeated calls do not restart the sound. A negative
  // channel skips the query and goes on to choose a sound.
  if (library && channel >= 0) {
    int status = library->ChannelStatus(channel);
    if (status == platform::SOUND_StatusPlaying || status == platform::SOUND_StatusPaused) {
      library->ChannelSet3DPosition(channel, &at);
      return channel;
    }
  }
  sound_list *sounds = World ? World->Sounds() : nullptr;
  std::size_t count = Type ? Type->CountSounds(sounds, SOUND_CategoryEngine) : 0;
  if (count == 0) return -1;
  // The object's own entry of the random table chooses, so that the game's
  // random positions do not depend on how long the device kept a channel.
  int32_t r = random_table[uint32_t(ID) & 255];
  // Scales the table value to an index: with 3 sounds, a value of 200 gives 200 x 3 / 256 = 2.
  // Values from 0 to 255 keep the index below count.
  const sound_record *chosen = Type->FindSound(sounds, SOUND_CategoryEngine, std::size_t(r) * count / 256);
  // Tested only after the count, so a type without engine sounds answers -1 with or without a
  // device.
  if (!audio) return platform::SOUND_ErrNotInit;
  platform::sound_vector velocity;
  velocity.X = vx;
  velocity.Y = vy;
  velocity.Z = vz;
  return audio->Play3D(chosen, X, Y, Z, platform::SOUND_GroupEffects, true, &velocity);
}

using object_classes =
    kind_table<world_object, made_as<KIND_Object, world_object>, made_as<KIND_Ground, world_object>,
               made_as<KIND_Unit, unit_object>, made_as<KIND_UnitVariant, unit_variant_object>,
               made_as<KIND_Vehicle, vehicle_object>, made_as<KIND_Building, building_object>,
               made_as<KIND_Particle, particle_object>, made_as<KIND_Emitter, emitter_object>,
               made_as<KIND_Ammo, ammo_object>, made_as<KIND_Projectile, projectile_object>,
               made_as<KIND_Item, item_object>>;

std::unique_ptr<world_object> CreateObject(int32_t kind) {
  return object_classes::Make(kind);
}
