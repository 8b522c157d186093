#pragma once
// The object types of a level, in file order, with the level's sound list.
// Objects point at their type and name it by its persistent TypeID; the
// lookup by id is an array read once the index is built (on the first
// lookup after a read).
//
// Record (.tls, little-endian): u32 version 1, the sound list (i32 count,
// the records), i32 type count, then per type an i32 kind code and the
// type's own record.
#include <cstdint>
#include <vector>

#include "engine/audio/sound_list.h"
#include "engine/containers/clone_list.h"
#include "world/types/base_type.h"

class object_type;
struct file_stream;

// Type ids a library holds: 0 to this. A type record with another id is
// refused, so that the index stays bounded whatever a file says.
constexpr int32_t TYPE_MaxTypeId = (1 << 20) - 1;
// Types one library may hold.
constexpr int32_t TYPE_MaxTypes = 1 << 16;
// Emitter types one after another in a chain of spawners: an emitter may
// spawn emitters of plain particles, no deeper (the game's own emitters
// spawn plain particles). A deeper chain, or one that comes back to a type
// of its own, would multiply the world's objects step after step.
constexpr int32_t TYPE_MaxEmitterChain = 2;

class type_library {
public:
  type_library() = default;
  type_library(const type_library &) = delete;
  type_library &operator=(const type_library &) = delete;

  // Opens the file (disk first, then the archive), reads it and closes it:
  // RES_Ok; RES_NoFile when it cannot be opened or closing fails; RES_Fail when
  // the record is refused.
  int Load(const char *fileName, const char *archive);
  // RES_Ok; RES_Version for a version other than 1; RES_Fail for a short
  // record, a kind without a type class, a failing type record or sound list, a
  // type id outside 0..TYPE_MaxTypeId, more types than the stream can hold, or
  // an emitter type that spawns itself through its chain of spawning emitters
  // or starts a chain longer than TYPE_MaxEmitterChain. The library takes the
  // read types and sounds only when all of them checked out.
  int Read(file_stream &f);
  // RES_Ok, or RES_Fail at the first failing write.
  int Write(file_stream &f) const;

  // The object type with that TypeID (with two of one id the later); null
  // when none has it (base types, which make no objects, are not found).
  object_type *GetType(int32_t typeId);
  // A type of a kind other than the base, chosen with the random table
  // among those whose Flags & mask == value, in list order; null when none.
  object_type *GetRandomType(uint32_t mask, uint32_t value);
  // Appends a clone of the type (the index is rebuilt on the next lookup);
  // the stored type, or null without memory.
  base_type *Add(const base_type &type);
  // Deletes every type and sound record and the index.
  void Clear();

  clone_list<base_type> TypeList;
  sound_list LevelSounds;

private:
  // By TypeID, built by the first lookup after a change.
  std::vector<object_type *> TypeIndex;
  bool IndexBuilt = false;
};
