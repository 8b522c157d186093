#pragma once
// The object type: the template every placed object of a kind shares (box
// size, frames and animations, hot spot, flags word, sounds, event worker).
// Every kind but the base derives from it; the kinds add their fields in
// their own classes. A type's frames get their pixels once per level, from
// the type's compiled graphics file in the level archive or else rebuilt
// from the source images.
//
// Record (little-endian): u32 version 2 (1 and 2 read), the base_type
// record, i32 SizeX, SizeY, SizeZ, the animation list, the frames' sprite
// descriptor list (no pixels), i32 HotX, HotY, u32 Flags, u32 sound count n,
// n x i32 sound ids, then (version 2) u32 worker length L with its NUL (0
// for none) and L bytes of worker name.
//
// Graphics file <Name>\<Name>.tgd in the level archive <base>.arh: the
// compiled bits file of the frames (graphics/sprite_array.h).
#include <cstdint>
#include <memory>
#include <string>

#include "engine/containers/array.h"
#include "engine/fixed.h"
#include "graphics/sprites/sprite_array.h"
#include "world/objects/object_events.h"
#include "world/types/anim_record.h"
#include "world/types/base_type.h"
#include "world/types/object_kinds.h"

class object_world;
class sound_list;
class world_object;
struct sound_record;

// Longest worker name a record may carry, its terminator included.
constexpr uint32_t TYPE_MaxWorkerName = 256;

class object_type : public family_kind<object_type, KIND_Object, base_type> {
public:
  static bool HoldsKind(int32_t kind) { return kind != KIND_Base; }

  object_type();
  ~object_type() override;

  int Write(file_stream &f) const override;
  // RES_Ok, RES_Version for another version (of this record or the base's),
  // RES_Fail for a short record, a failing animation or descriptor list, more
  // sound ids or a longer worker name than the stream holds, or a worker name
  // without its terminator. Fields read before a failure stay.
  int Read(file_stream &f) override;
  // The frames' compiled bits file: created in the archive, else on disk;
  // RES_Ok, RES_NoFile when it cannot be created or closed or the path is not
  // made of plain names (an empty part, ".", "..", a drive: it would leave the
  // folder), RES_Fail when writing fails.
  int WriteBitData(const char *path, const char *archive) override;
  // Read from the archive's entry only: RES_Ok, RES_NoFile when it cannot be
  // opened or closed, RES_Fail when it does not hold this type's frames.
  int ReadBitData(const char *path, const char *archive, load_progress *progress) override;
  // Rebuilds the frames from their source images, found in the archive
  // (or on disk), advancing the loading progress frame by frame; the first
  // failure's code.
  int CreateBitData(const char *archive, const graphics_services &uses) override;
  int FreeBitData() override;
  // The first frame of the first animation 1 that has frames; null when
  // there is none or it lies outside the frames.
  sprite *GetPreviewSprite() override;
  void SetDefaults() override;

  // The native handler of the type's events; answers 0 for every event.
  virtual int Work(event_arg subject, int event, event_arg a, event_arg b);

  // Delivers an event to the type: to its worker through the world's
  // workers when it names one, else to Work. The world is the one of the
  // objects the event concerns.
  int SendEvent(object_world &world, event_arg subject, int event, event_arg a = 0, event_arg b = 0);
  // An event about an object of the type, in the object's world.
  int SendEvent(world_object &object, int event, event_arg a = 0, event_arg b = 0);

  anim_record *FindAnimRecord(int32_t id) const { return ::FindAnimRecord(Anims, id); }
  // The frame of a frame number; null outside the frames.
  sprite *FrameSprite(int32_t frame);

  // Gives the frames their pixels once: from <Name>\<Name>.tgd in the
  // archive named by baseName up to its first '.' with ".arh", else rebuilt
  // from the source images. With a program directory, that directory's
  // data\worlds is made current first (the level files live there);
  // without one, names are taken from the current directory. RES_Ok (also when
  // loaded already, for the base kind and for a type without frames), or
  // RES_Fail when neither way gave the pixels.
  int LoadGraphics(const char *baseName, const graphics_services &uses, const char *programDir = nullptr);
  // The same from the archive of that name (a path of its own: the level's
  // folder named in it), changing no directory.
  int LoadGraphicsFrom(const std::string &archive, const graphics_services &uses);

  // Plays one of the type's sounds of the category at a point, chosen at
  // random among them, with the world's sound list: the channel, or RES_Fail
  // when the type has no sound of the category.
  int PlaySoundAt(int category, object_world &world, fixed x, fixed y, fixed z);

  // The type's sound records of the category, in the order of Sounds: how
  // many there are, and the i-th of them (null past the last).
  std::size_t CountSounds(sound_list *sounds, int category) const;
  sound_record *FindSound(sound_list *sounds, int category, std::size_t i) const;

  // The name of the Lua function that handles the type's events; null
  // for the native Work.
  const char *WorkerName() const { return Worker.get(); }
  // A copy of the name (null for none); false without memory.
  bool SetWorker(const char *name);

  fixed SizeX, SizeY, SizeZ;
  anim_list Anims;
  sprite_array Frames;
  int32_t HotX = 0, HotY = 0;
  uint32_t Flags = 0;
  array<int32_t> Sounds;

private:
  // Owned, NUL-terminated; null for none. A copy of the type holds a copy
  // of the name (none when memory runs out).
  struct worker_name : std::unique_ptr<char[]> {
    using std::unique_ptr<char[]>::unique_ptr;
    using std::unique_ptr<char[]>::operator=;
    worker_name() = default;
    worker_name(const worker_name &other) { Set(other.get()); }
    worker_name(worker_name &&) = default;
    worker_name &operator=(const worker_name &other) {
      if (this != &other) Set(other.get());
      return *this;
    }
    worker_name &operator=(worker_name &&) = default;
    // A copy of the name (none for null); false without memory.
    bool Set(const char *name);
  };
  worker_name Worker;
};

// A new, unread type of the class of a kind code: the base type for
// KIND_Base, the object type for KIND_Object, the ground type for
// KIND_Ground, the unit types, the building type, the item type, the weapon
// type, the particle and emitter types, the ammunition and projectile types;
// null for a code of no type class and without memory.
std::unique_ptr<base_type> CreateType(int32_t kind);
