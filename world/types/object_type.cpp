#include "world/types/object_type.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "engine/audio/audio_system.h"
#include "engine/audio/sound_list.h"
#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/random_table.h"
#include "engine/result.h"
#include "platform/directories.h"
#include "platform/sound_library.h"
#include "world/buildings/building_type.h"
#include "world/items/item_type.h"
#include "world/objects/object_workers.h"
#include "world/objects/object_world.h"
#include "world/objects/world_object.h"
#include "world/particles/particle_type.h"
#include "world/types/ground_type.h"
#include "world/units/unit_type.h"
#include "world/vehicles/vehicle_type.h"
#include "world/weapons/ammo_type.h"
#include "world/weapons/weapon_type.h"

namespace {

// A path made of plain names only, such as the graphics file's
// "<Name>\<Name>.tgd" built from a type's name: it stays inside the folder
// (or archive) it is taken in. Refused: an empty part (so no absolute
// path), a part of dots and blanks alone (".", "..", which some systems
// also read out of "..."), a drive or stream colon, a control character.
bool StaysInside(const char *path) {
  if (!path || !*path) return false;
  const char *part = path;
  for (const char *c = path;; ++c) {
    if (*c == '\\' || *c == '/' || *c == 0) {
      const std::string_view name(part, std::size_t(c - part));
      if (name.find_first_not_of(". ") == std::string_view::npos) return false;
      if (*c == 0) return true;
      part = c + 1;
    } else if (*c == ':' || static_cast<unsigned char>(*c) < 0x20) {
      return false;
    }
  }
}

// Sound ids a type may name beside what the stream holds.
constexpr uint32_t TYPE_MaxSounds = 1 << 16;

} // namespace

object_type::object_type() {
  Frames.Sprites.Reserve(10);
}

object_type::~object_type() = default;

namespace {

// A type's fields after its base record and after its frames, in record
// order.
template <typename T> auto SizeFields(T &t) {
  return record_fields(t.SizeX, t.SizeY, t.SizeZ);
}
template <typename T, typename N> auto LookFields(T &t, N &soundCount) {
  return record_fields(t.HotX, t.HotY, t.Flags, soundCount);
}

} // namespace

int object_type::Write(file_stream &f) const {
  const uint32_t sounds = uint32_t(Sounds.Size());
  if (!WriteI32(f, 2) || base_type::Write(f) != RES_Ok || !WriteFields(f, SizeFields(*this)) ||
      WriteAnimList(Anims, f) != RES_Ok || Frames.WriteDesc(&f) != RES_Ok ||
      !WriteFields(f, LookFields(*this, sounds)))
    return RES_Fail;
  for (int32_t id : Sounds)
    if (!WriteI32(f, id)) return RES_Fail;
  uint32_t length = Worker ? uint32_t(std::strlen(Worker.get()) + 1) : 0;
  if (!WriteU32(&f, length) || (length && !FileWrite(&f, Worker.get(), length))) return RES_Fail;
  return RES_Ok;
}

int object_type::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadVersion(f, version, {1, 2})) return r;
  int r = base_type::Read(f);
  if (r != RES_Ok) return r;
  if (!ReadFields(f, SizeFields(*this))) return RES_Fail;
  if (ReadAnimList(Anims, f) != RES_Ok) {
    LogPrint(LOG_Error, "object_type::Read : the animations of type %d are unreadable", TypeID);
    return RES_Fail;
  }
  if (Frames.ReadDesc(&f) != RES_Ok) {
    LogPrint(LOG_Error, "object_type::Read : the frames of type %d are unreadable", TypeID);
    return RES_Fail;
  }
  uint32_t count;
  if (!ReadFields(f, LookFields(*this, count))) return RES_Fail;
  if (count > TYPE_MaxSounds || count > FileSize(&f) / 4) {
    LogPrint(LOG_Error, "object_type::Read : %u sound ids cannot be in type %d", count, TypeID);
    return RES_Fail;
  }
  Sounds.Clear();
  Sounds.Reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    int32_t id;
    if (!ReadI32(f, id)) return RES_Fail;
    if (!Sounds.PushBack(id)) return RES_NoMemory;
  }
  Worker.reset();
  if (version == 1) return RES_Ok;
  uint32_t length;
  if (!ReadU32(&f, length)) return RES_Fail;
  if (length == 0) return RES_Ok;
  if (length > TYPE_MaxWorkerName || length > FileSize(&f)) {
    LogPrint(LOG_Error, "object_type::Read : a worker name of %u bytes in type %d", length, TypeID);
    return RES_Fail;
  }
  std::unique_ptr<char[]> name(new (std::nothrow) char[length]);
  if (!name) return RES_NoMemory;
  if (!FileRead(&f, name.get(), length)) return RES_Fail;
  if (name[length - 1] != 0) {
    LogPrint(LOG_Error, "object_type::Read : the worker name of type %d has no terminator", TypeID);
    return RES_Fail;
  }
  Worker = std::move(name);
  return RES_Ok;
}

int object_type::WriteBitData(const char *path, const char *archive) {
  if (!StaysInside(path)) {
    LogPrint(LOG_Error, "object_type::WriteBitData : type %d (%s): \"%s\" is not a path of plain names",
             TypeID, Name, path ? path : "(null)");
    return RES_NoFile;
  }
  file_stream *f = FileCreate(path, archive, FILE_Anywhere);
  if (!f) return RES_NoFile;
  if (Frames.WriteBits(f) != RES_Ok) {
    FileClose(f);
    return RES_Fail;
  }
  return FileClose(f) ? RES_Ok : RES_NoFile;
}

int object_type::ReadBitData(const char *path, const char *archive, load_progress *progress) {
  file_stream *f = FileOpen(path, archive, FILE_ArchiveOnly);
  if (!f) return RES_NoFile;
  if (Frames.ReadBits(f, progress) != RES_Ok) {
    FileClose(f);
    return RES_Fail;
  }
  return FileClose(f) ? RES_Ok : RES_NoFile;
}

int object_type::CreateBitData(const char *archive, const graphics_services &uses) {
  return Frames.CreateBitData(archive, uses);
}

int object_type::FreeBitData() {
  return Frames.FreeBitData();
}

sprite *object_type::GetPreviewSprite() {
  for (anim_record &r : Anims)
    if (r.ID == 1 && r.FrameCount != 0) return FrameSprite(r.FirstFrame);
  return nullptr;
}

// Expects a new type: the animation is appended to what Anims holds, and frames, sounds and worker
// are left alone. The low four bits of TF_Defaults are 1, so the class reads as CLASS_Ground until
// the kind sets its own.
void object_type::SetDefaults() {
  base_type::SetDefaults();
  SizeX = SizeY = fixed(32);
  SizeZ = fixed(64);
  HotX = HotY = 0;
  Flags = TF_Defaults;
  Anims.PushBack(anim_record(1, 0, 0, ANIM_Cycle));
}

int object_type::Work(event_arg, int, event_arg, event_arg) {
  return 0;
}

sprite *object_type::FrameSprite(int32_t frame) {
  if (frame < 0 || std::size_t(frame) >= Frames.Count()) return nullptr;
  return &Frames[std::size_t(frame)];
}

bool object_type::SetWorker(const char *name) {
  return Worker.Set(name);
}

bool object_type::worker_name::Set(const char *name) {
  reset();
  if (!name) return true;
  std::size_t n = std::strlen(name) + 1;
  reset(new (std::nothrow) char[n]);
  if (!get()) return false;
  std::memcpy(get(), name, n);
  return true;
}

int object_type::LoadGraphics(const char *baseName, const graphics_services &uses, const char *programDir) {
  if (GraphicsLoaded != 0) return RES_Ok;
  if (GetKind() == KIND_Base || Frames.Count() == 0) return RES_Ok;
  if (programDir) {
    platform::SetCurrentDirectory(programDir);
    platform::SetCurrentDirectory("data\\worlds");
  }
  return LoadGraphicsFrom(MakeFileName(baseName ? baseName : "", "arh"), uses);
}

int object_type::LoadGraphicsFrom(const std::string &archive, const graphics_services &uses) {
  if (GraphicsLoaded != 0) return RES_Ok;
  if (GetKind() == KIND_Base || Frames.Count() == 0) return RES_Ok;
  std::string path = std::string(Name) + "\\" + Name + ".tgd";
  if (ReadBitData(path.c_str(), archive.c_str(), uses.Progress) != RES_Ok &&
      CreateBitData(archive.c_str(), uses) != RES_Ok) {
    LogPrint(LOG_Error, "object_type::LoadGraphics : no frames for type %s (%d)", Name, TypeID);
    return RES_Fail;
  }
  ++GraphicsLoaded;
  return RES_Ok;
}

int object_type::PlaySoundAt(int category, object_world &world, fixed x, fixed y, fixed z) {
  sound_list *sounds = world.Sounds();
  std::size_t count = CountSounds(sounds, category);
  // Leaving before the draw means that a type without a fitting sound uses up no random number.
  if (count == 0) return RES_Fail;
  // Drawn even without a device, so that the game goes the same way.
  int index = (GetRandom() * fixed(int(count))).ToInt();
  const sound_record *chosen = FindSound(sounds, category, std::size_t(index));
  audio_system *audio = world.Audio();
  if (!audio) return platform::SOUND_ErrNotInit;
  return audio->Play3D(chosen, x, y, z, platform::SOUND_GroupEffects, false);
}

// Ids that the list does not know are skipped, and an id named twice counts twice, which gives it
// two places in the draw of PlaySoundAt.
std::size_t object_type::CountSounds(sound_list *sounds, int category) const {
  std::size_t n = 0;
  if (sounds)
    for (int32_t id : Sounds)
      if (const sound_record *r = sounds->Find(id); r && r->Category == category) ++n;
  return n;
}

// The test must match the one in CountSounds, or the index drawn in PlaySoundAt would point at
// another record or at none. i drops only on a match: with ids 7, 9, 12 and 9 of another category,
// i = 1 gives 12.
sound_record *object_type::FindSound(sound_list *sounds, int category, std::size_t i) const {
  if (sounds)
    for (int32_t id : Sounds)
      if (sound_record *r = sounds->Find(id); r && r->Category == category && i-- == 0) return r;
  return nullptr;
}

int object_type::SendEvent(object_world &world, event_arg subject, int event, event_arg a, event_arg b) {
  // A type with a worker never falls back to Work: when the world has no workers, the event is
  // logged and answered with 0.
  if (!Worker) return Work(subject, event, a, b);
  object_workers *workers = world.Workers();
  if (!workers) {
    LogPrint(LOG_Error, "object_type::SendEvent : no script for worker %s of type %s", Worker.get(), Name);
    return 0;
  }
  return workers->Call(Worker.get(), subject, event, a, b);
}

int object_type::SendEvent(world_object &object, int event, event_arg a, event_arg b) {
  if (!object.World) {
    // An object outside any world has no script to hand events to.
    if (!Worker) return Work(EventArg(&object), event, a, b);
    LogPrint(LOG_Error, "object_type::SendEvent : event %d for an object outside any world", event);
    return 0;
  }
  return SendEvent(*object.World, EventArg(&object), event, a, b);
}

namespace {

// A new type class needs a case here under the code its GetKind answers, because
// type_library::Write stores that code and Read passes it back to this switch. Null means an
// unknown code or no memory; the caller cannot tell which.
base_type *NewType(int32_t kind) {
  switch (kind) {
  case KIND_Base:
    return new (std::nothrow) base_type;
  case KIND_Object:
    return new (std::nothrow) object_type;
  case KIND_Ground:
    return new (std::nothrow) ground_type;
  case KIND_Unit:
    return new (std::nothrow) unit_type;
  case KIND_UnitVariant:
    return new (std::nothrow) unit_variant_type;
  case KIND_Vehicle:
  case KIND_VehicleAlias:
    return new (std::nothrow) vehicle_type;
  case KIND_Building:
    return new (std::nothrow) building_type;
  case KIND_Item:
    return new (std::nothrow) item_type;
  case KIND_Weapon:
    return new (std::nothrow) weapon_type;
  case KIND_Particle:
    return new (std::nothrow) particle_type;
  case KIND_Emitter:
    return new (std::nothrow) emitter_type;
  case KIND_Ammo:
    return new (std::nothrow) ammo_type;
  case KIND_Projectile:
    return new (std::nothrow) projectile_type;
  default:
    return nullptr;
  }
}

} // namespace

std::unique_ptr<base_type> CreateType(int32_t kind) {
  return std::unique_ptr<base_type>(NewType(kind));
}
