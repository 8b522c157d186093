#include "world/types/type_library.h"

#include <memory>

#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/random_table.h"
#include "engine/result.h"
#include "world/particles/particle_type.h"
#include "world/types/object_type.h"

namespace {

constexpr int32_t LIBRARY_Version = 1;
// The least a type takes in the file: its kind code and the base record.
constexpr uint64_t LIBRARY_MinTypeRecord = 4 + 4 + 4 + 4 + TYPE_NameSize + 4 + 4;

int Refuse(const char *why, long detail = 0) {
  LogPrint(LOG_Error, "type_library::Read : %s (%ld)", why, detail);
  return RES_Fail;
}

// The emitter type of that id that spawns anything; null for another
// type, and for an emitter whose phases spawn nothing.
const emitter_type *SpawningEmitter(type_library &lib, int32_t typeId) {
  object_type *t = lib.GetType(typeId);
  if (!t || t->GetKind() != KIND_Emitter) return nullptr;
  const auto *e = static_cast<const emitter_type *>(t);
  return e->Count > 0 && e->OnTicks != 0 ? e : nullptr;
}

// Each spawning emitter's chain, followed through the particle types it
// spawns (by id, as the world finds them): RES_Ok, or RES_Fail logged for a
// chain that comes back to one of its types or is longer than
// TYPE_MaxEmitterChain.
int CheckEmitterChains(type_library &lib) {
  for (base_type &t : lib.TypeList) {
    // Of two types of one id the world finds the later only.
    if (lib.GetType(t.TypeID) != &t) continue;
    const emitter_type *chain[TYPE_MaxEmitterChain];
    int length = 0;
    for (const emitter_type *e = SpawningEmitter(lib, t.TypeID); e;
         e = SpawningEmitter(lib, e->ParticleType)) {
      for (int i = 0; i < length; ++i)
        if (chain[i] == e) return Refuse("an emitter type spawns itself through its chain", t.TypeID);
      if (length == TYPE_MaxEmitterChain)
        return Refuse("an emitter type starts too long a chain of emitters", t.TypeID);
      chain[length++] = e;
    }
  }
  return RES_Ok;
}

} // namespace

int type_library::Load(const char *fileName, const char *archive) {
  file_stream *f = FileOpen(fileName, archive, FILE_Anywhere);
  if (!f) {
    LogPrint(LOG_Error, "type_library::Load : cannot open %s", fileName ? fileName : "(null)");
    return RES_NoFile;
  }
  // A version mismatch comes out of Load as RES_Fail too. When only the close fails, the library
  // already holds the new contents.
  const int read = Read(*f);
  const bool closed = FileClose(f);
  if (read != RES_Ok) return RES_Fail;
  return closed ? RES_Ok : RES_NoFile;
}

int type_library::Read(file_stream &f) {
  int32_t version;
  if (!ReadI32(f, version)) return Refuse("short record");
  if (version != LIBRARY_Version) {
    LogPrint(LOG_Error, "type_library::Read : unsupported version %d", version);
    return RES_Version;
  }
  type_library read;
  if (read.LevelSounds.Read(&f) != RES_Ok) return Refuse("the sound list is unreadable");
  int32_t count;
  if (!ReadI32(f, count)) return Refuse("short record");
  if (count > TYPE_MaxTypes ||
      (count > 0 && static_cast<uint64_t>(count) * LIBRARY_MinTypeRecord > FileSize(&f)))
    return Refuse("more types than the file can hold", count);
  for (int32_t i = 0; i < count; ++i) {
    int32_t kind;
    if (!ReadI32(f, kind)) return Refuse("short record");
    std::unique_ptr<base_type> made(CreateType(kind));
    if (!made) return Refuse("a kind without a type class", kind);
    base_type *stored = read.Add(*made);
    if (!stored) return Refuse("no memory for a type");
    if (stored->Read(f) != RES_Ok) return Refuse("a type record failed", i);
    if (stored->TypeID < 0 || stored->TypeID > TYPE_MaxTypeId)
      return Refuse("a type id out of range", stored->TypeID);
  }
  if (CheckEmitterChains(read) != RES_Ok) return RES_Fail;
  TypeList.Swap(read.TypeList);
  LevelSounds.Records = read.LevelSounds.Records;
  TypeIndex.clear();
  IndexBuilt = false;
  return RES_Ok;
}

int type_library::Write(file_stream &f) const {
  if (!WriteI32(f, LIBRARY_Version) || LevelSounds.Write(&f) != RES_Ok ||
      !WriteI32(f, static_cast<int32_t>(TypeList.Size())))
    return RES_Fail;
  for (const base_type &t : TypeList)
    if (!WriteI32(f, t.GetKind()) || t.Write(f) != RES_Ok) return RES_Fail;
  return RES_Ok;
}

object_type *type_library::GetType(int32_t typeId) {
  if (!IndexBuilt) {
    int32_t largest = -1;
    for (base_type &t : TypeList)
      if (As<object_type>(&t) && t.TypeID > largest) largest = t.TypeID;
    TypeIndex.assign(static_cast<size_t>(largest + 1), nullptr);
    for (base_type &t : TypeList)
      if (object_type *o = As<object_type>(&t); o && o->TypeID >= 0)
        TypeIndex[static_cast<size_t>(o->TypeID)] = o;
    IndexBuilt = true;
  }
  if (typeId < 0 || static_cast<size_t>(typeId) >= TypeIndex.size()) return nullptr;
  return TypeIndex[static_cast<size_t>(typeId)];
}

object_type *type_library::GetRandomType(uint32_t mask, uint32_t value) {
  std::vector<object_type *> found;
  for (base_type &t : TypeList)
    if (object_type *o = As<object_type>(&t); o && (o->Flags & mask) == value) found.push_back(o);
  if (found.empty()) return nullptr;
  const fixed r = GetRandom();
  return found[static_cast<size_t>((static_cast<int64_t>(r.Raw) * static_cast<int64_t>(found.size())) >> 8)];
}

base_type *type_library::Add(const base_type &type) {
  auto at = TypeList.PushBack(type);
  if (at == TypeList.End()) return nullptr;
  // The new type may carry an id beyond the array or take over one already in it.
  IndexBuilt = false;
  return at.Get();
}

void type_library::Clear() {
  TypeList.Clear();
  LevelSounds.Records.Clear();
  TypeIndex.clear();
  IndexBuilt = false;
}
