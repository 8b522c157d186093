// Loading a level: the level file (world state, then objects) and the
// companion files named after its base name, in a fixed order while the
// loading screen's bar advances in fixed shares. A load that fails gives
// back what it had registered outside the world, so that the caller can
// drop the world and go back to the menu.
#include <cstdio>
#include <string>

#include "engine/files/archive_registry.h"
#include "engine/files/file_stream.h"
#include "engine/log/log.h"
#include "engine/result.h"
#include "engine/script/script_interpreter.h"
#include "graphics/load_progress.h"
#include "platform/host_file.h"
#include "world/objects/world_object.h"
#include "world/types/object_type.h"
#include "world/units/unit_object.h"
#include "world/world.h"

namespace {

int Failed(const char *levelFile, const char *step, int code) {
  LogPrint(LOG_Error, "world::LoadLevel : %s : %s", levelFile, step);
  return code;
}

// Types whose objects are spawned during play and so need their frames
// before: items, scenery and command indicators.
bool SpawnedDuringPlay(uint32_t flags) {
  const uint32_t c = Class(flags);
  return c == CLASS_Item || c == CLASS_Scenery || c == CLASS_Indicator;
}

} // namespace

int world::LoadLevel(const char *levelFile, const char *archive) {
  if (!levelFile) return RES_NoFile;
  progress_range whole(Services.Graphics.Progress, 100);
  std::snprintf(LevelFile, sizeof LevelFile, "%s", levelFile);
  file_stream *f = nullptr;
  {
    // Whole into memory: its records are read a field at a time, which a
    // disk file would serve with a system call each.
    progress_range share(Services.Graphics.Progress, 10);
    f = FileOpenInMemory(LevelPath(levelFile).c_str(), archive, FILE_Anywhere);
    if (!f) return Failed(levelFile, "cannot open or read the level file", RES_NoFile);
    if (Read(*f) != RES_Ok) {
      FileClose(f);
      return Failed(levelFile, "the world state is unreadable", RES_Fail);
    }
  }
  const int result = LoadFrom(*f, levelFile, archive);
  FileClose(f);
  return result;
}

void world::LoadTexts(const char *archive) {
  // A level without texts runs with empty names, and so does a save game of
  // it (refusing it would lose every save of such a level).
  progress_range share(Services.Graphics.Progress, 5);
  Texts.Clear();
  Texts.LoadFile(LevelPath(MakeFileName(BaseName, "txt")).c_str(), archive);
}

void world::RunLevelScript(const char *archive) {
  // In a thread of its own; its errors are the script's (logged by the
  // interpreter), not the load's.
  if (!Services.Script) return;
  Services.Script->ClearThread();
  Services.Script->NewThread();
  Services.Script->RunFile(LevelPath(MakeFilePath("scripts", BaseName, "lua")).c_str(), archive);
}

void world::FileLiveObjects() {
  {
    progress_range share(Services.Graphics.Progress, 10);
    for (std::size_t i = 0; i < Objects.ActiveSlots(); ++i)
      if (world_object *obj = Objects.ActiveSlot(i); obj && !(obj->Flags & OF_Removed)) Grid.Insert(*obj);
  }
  progress_range share(Services.Graphics.Progress, 10);
  for (std::size_t i = 0; i < Objects.OtherSlots(); ++i)
    if (world_object *obj = Objects.OtherSlot(i); obj && !(obj->Flags & OF_Removed)) Grid.Insert(*obj);
}

int world::LoadFrom(file_stream &f, const char *name, const char *archive) {
  LoadTexts(archive);
  if (Types.Load(LevelPath(MakeFileName(BaseName, "tls")).c_str(), archive) != RES_Ok)
    return Failed(name, "the type library is unreadable", RES_Fail);
  {
    progress_range share(Services.Graphics.Progress, 5);
    if (Types.LevelSounds.LoadSamples(Folder) != RES_Ok) {
      AbandonLoad(false, true);
      return Failed(name, "a sample does not load", RES_Fail);
    }
  }
  RunLevelScript(archive);
  {
    progress_range share(Services.Graphics.Progress, 10);
    if (Objects.Read(f) != RES_Ok) {
      AbandonLoad(true, true);
      return Failed(name, "the objects are unreadable", RES_Fail);
    }
    if (ReadRandomPositions(f) != RES_Ok) {
      AbandonLoad(true, true);
      return Failed(name, "the random positions are unreadable", RES_Fail);
    }
  }
  {
    progress_range share(Services.Graphics.Progress, 50);
    if (LoadGraphics() != RES_Ok) {
      AbandonLoad(true, true);
      return Failed(name, "the graphics do not load", RES_Fail);
    }
  }
  FileLiveObjects();
  TakeRandomPositions();
  return RES_Ok;
}

int world::ReadSaved(file_stream &f, const char *name, const char *archive) {
  if (Types.Load(LevelPath(MakeFileName(BaseName, "tls")).c_str(), archive) != RES_Ok)
    return Failed(name, "the type library is unreadable", RES_Fail);
  if (Objects.Read(f) != RES_Ok) {
    AbandonLoad(false, false);
    return Failed(name, "the objects are unreadable", RES_Fail);
  }
  if (ReadRandomPositions(f) != RES_Ok) {
    AbandonLoad(false, false);
    return Failed(name, "the random positions are unreadable", RES_Fail);
  }
  return RES_Ok;
}

int world::FinishSaved(const char *name, const char *archive) {
  LoadTexts(archive);
  {
    progress_range share(Services.Graphics.Progress, 5);
    if (Types.LevelSounds.LoadSamples(Folder) != RES_Ok) {
      AbandonLoad(false, true);
      return Failed(name, "a sample does not load", RES_Fail);
    }
  }
  {
    progress_range share(Services.Graphics.Progress, 50);
    if (LoadGraphics() != RES_Ok) {
      AbandonLoad(false, true);
      return Failed(name, "the graphics do not load", RES_Fail);
    }
  }
  // Last, once nothing can fail: a refused save leaves the running level's
  // script alone.
  RunLevelScript(archive);
  FileLiveObjects();
  if (const sound_record *ambient = Types.LevelSounds.Find(AmbientSound)) PlayAmbient(*ambient);
  TakeRandomPositions();
  return RES_Ok;
}

void world::AbandonLoad(bool thread, bool samples) {
  // Objects read but never filed in the grid would break the world's rules.
  Objects.Clear();
  HasReadPositions = false;
  if (thread && Services.Script) Services.Script->ClearThread();
  if (samples) Types.LevelSounds.UnloadSamples();
}

int world::LoadGraphics() {
  progress_range whole(Services.Graphics.Progress, 100);
  const std::string archive = LevelPath(MakeFileName(BaseName, "arh"));
  // Opening an archive that is not there would create an empty one: a level
  // without its archive looks for its graphics on disk only.
  const bool registered = platform::HostExists(archive.c_str()) && RegisterArchive(archive.c_str());
  int result = RES_Ok;
  auto loadType = [&](object_type *type) {
    if (result == RES_Ok && type && type->LoadGraphicsFrom(archive, Services.Graphics) != RES_Ok)
      result = RES_Fail;
  };
  auto load = [&](world_object *obj) {
    if (!obj || (obj->Flags & OF_Removed) || !obj->Type) return;
    loadType(obj->Type);
    // A unit's carried items are drawn when it drops them; items of types
    // the level does not hold are passed over.
    if (auto *unit = dynamic_cast<unit_object *>(obj); unit && IsUnitFamily(obj->Type->GetKind()))
      for (const carried_item &item : unit->Items)
        loadType(Types.GetType(item.TypeID));
  };
  const std::size_t active = Objects.ActiveSlots(), others = Objects.OtherSlots();
  for (std::size_t i = 0; i < active && result == RES_Ok; ++i) {
    progress_range share(Services.Graphics.Progress, 50.0f / static_cast<float>(active));
    load(Objects.ActiveSlot(i));
  }
  for (std::size_t i = 0; i < others && result == RES_Ok; ++i) {
    progress_range share(Services.Graphics.Progress, 50.0f / static_cast<float>(others));
    if (world_object *obj = Objects.OtherSlot(i); obj && !(obj->Flags & OF_Removed)) loadType(obj->Type);
  }
  for (base_type &t : Types.TypeList) {
    if (result != RES_Ok) break;
    auto *type = dynamic_cast<object_type *>(&t);
    if (type && SpawnedDuringPlay(type->Flags) &&
        type->LoadGraphicsFrom(archive, Services.Graphics) != RES_Ok)
      result = RES_Fail;
  }
  if (registered) UnregisterArchive(archive.c_str());
  if (result != RES_Ok) LogPrint(LOG_Error, "world::LoadGraphics : the graphics of %s do not load", BaseName);
  return result;
}
