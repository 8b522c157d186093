#include "frontend/session/game_session.h"

#include <cstdio>
#include <cstring>

#include "engine/audio/audio_system.h"
#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "engine/little_endian.h"
#include "engine/log/log.h"
#include "engine/result.h"
#include "graphics/load_progress.h"
#include "platform/host_file.h"
#include "platform/sound_library.h"
#include "world/objects/world_object.h"
#include "world/world.h"

void saved_view::Encode(uint8_t (&out)[VIEW_Bytes]) const {
  uint8_t *p = out;
  auto put = [&p](int32_t v) {
    PutI32(p, v);
    p += 4;
  };
  put(CameraX.Raw);
  put(CameraY.Raw);
  put(CameraZ.Raw);
  for (const auto &group : SavedGroups)
    for (int32_t id : group)
      put(id);
  for (int32_t id : SavedSelection)
    put(id);
}

void saved_view::Decode(const uint8_t *bytes, std::size_t n) {
  Clear();
  uint8_t full[VIEW_Bytes] = {};
  std::memcpy(full, bytes, n < VIEW_Bytes ? n : VIEW_Bytes);
  const uint8_t *p = full;
  auto get = [&p]() {
    const int32_t v = GetI32(p);
    p += 4;
    return v;
  };
  CameraX = fixed::FromRaw(get());
  CameraY = fixed::FromRaw(get());
  CameraZ = fixed::FromRaw(get());
  for (auto &group : SavedGroups)
    for (int32_t &id : group)
      id = get();
  for (int32_t &id : SavedSelection)
    id = get();
}

game_session::game_session(audio_system *audio) : Audio(audio) {}

game_session::~game_session() {
  DestroyWorld();
}

void game_session::SetState(int32_t state) {
  platform::sound_library *lib = Audio ? Audio->Library() : nullptr;
  if (lib && State == RUN_Running && state == RUN_Paused) lib->ChannelGroupPause(SESSION_EffectGroup, 1);
  if (lib && State == RUN_Paused && state == RUN_Running) lib->ChannelGroupPause(SESSION_EffectGroup, 0);
  State = state;
  if (state == RUN_Running && Played) Played->ResetTimer();
}

void game_session::Tick() {
  if (State == RUN_Running && Played) Played->Tick();
}

void game_session::SetWorld(std::unique_ptr<world> w) {
  DestroyWorld();
  Played = std::move(w);
}

void game_session::DestroyWorld() {
  Played.reset();
}

bool game_session::SetNextLevel(const std::string &level) {
  if (level.size() >= SESSION_NameSize) return false;
  Next = level;
  return true;
}

namespace {

// A memory stream of bytes written; closed on every path.
struct memory_stream {
  memory_stream() : F(FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory)) {}
  ~memory_stream() { FileClose(F); }
  memory_stream(const memory_stream &) = delete;
  memory_stream &operator=(const memory_stream &) = delete;
  file_stream *F;
};

// A file read into memory, closed on every path.
struct read_stream {
  explicit read_stream(const std::string &path) : F(FileOpenInMemory(path.c_str(), nullptr, FILE_DiskOnly)) {}
  ~read_stream() { FileClose(F); }
  read_stream(const read_stream &) = delete;
  read_stream &operator=(const read_stream &) = delete;
  file_stream *F;
};

int LoadFailed(const std::string &path, const char *why, int code) {
  LogPrint(LOG_Error, "game_session::Load : %s : %s", path.c_str(), why);
  return code;
}

// The header: the version, the view and the level name into w. RES_Ok,
// RES_Version or RES_Fail.
int ReadHeader(file_stream *f, const std::string &path, world &w, saved_view &view) {
  int32_t version = 0;
  if (!ReadI32(f, version)) return LoadFailed(path, "the file is too short", RES_Fail);
  std::size_t block = 0;
  if (version == 1)
    block = saved_view::VIEW_CameraBytes;
  else if (version == 2)
    block = saved_view::VIEW_Bytes;
  else
    return LoadFailed(path, "unknown version", RES_Version);
  uint8_t bytes[saved_view::VIEW_Bytes] = {};
  if (!FileRead(f, bytes, unsigned(block))) return LoadFailed(path, "the view is cut short", RES_Fail);
  char name[game_session::SESSION_NameSize];
  if (!FileRead(f, name, sizeof name)) return LoadFailed(path, "the level name is cut short", RES_Fail);
  if (!std::memchr(name, 0, sizeof name)) return LoadFailed(path, "the level name has no end", RES_Fail);
  view.Decode(bytes, block);
  std::memcpy(w.LevelFile, name, sizeof name);
  return RES_Ok;
}

} // namespace

int game_session::Encode(std::vector<uint8_t> &out) {
  out.clear();
  if (!Played) return RES_Fail;
  const std::size_t nameLength = strnlen(Played->LevelFile, sizeof Played->LevelFile);
  if (nameLength >= SESSION_NameSize) return RES_Fail;
  memory_stream m;
  if (!m.F) return RES_Fail;
  uint8_t view[saved_view::VIEW_Bytes];
  SavedView.Encode(view);
  // Zeros after the name's terminator: the same game gives the same bytes.
  char name[SESSION_NameSize] = {};
  std::memcpy(name, Played->LevelFile, nameLength);
  bool ok = WriteI32(m.F, SESSION_Version) && FileWrite(m.F, view, sizeof view) &&
            FileWrite(m.F, name, sizeof name);
  ok = ok && Played->WriteSaved(*m.F) == RES_Ok;
  if (!ok) return RES_Fail;
  out.assign(m.F->Block.get(), m.F->Block.get() + m.F->Size);
  return RES_Ok;
}

int game_session::Save(const std::string &path) {
  std::vector<uint8_t> bytes;
  if (Encode(bytes) != RES_Ok) {
    LogPrint(LOG_Error, "game_session::Save : %s : the game cannot be written", path.c_str());
    return RES_Fail;
  }
  // Beside the old save, so the rename stays on one file system.
  const std::string temporary = path + ".new";
  const int h = platform::HostOpen(temporary.c_str(), platform::HOST_CreateAlways);
  if (h == platform::HOST_NoFile) {
    LogPrint(LOG_Error, "game_session::Save : %s : cannot create the file", temporary.c_str());
    return RES_NoFile;
  }
  bool ok = platform::HostWrite(h, bytes.data(), bytes.size()) && platform::HostSync(h);
  ok = platform::HostClose(h) && ok;
  ok = ok && platform::HostRename(temporary.c_str(), path.c_str());
  if (!ok) {
    platform::HostDelete(temporary.c_str());
    LogPrint(LOG_Error, "game_session::Save : %s : the write failed; the old save is kept", path.c_str());
    return RES_Fail;
  }
  return RES_Ok;
}

int game_session::ReadAhead(const std::string &path, const std::string &worldsFolder, world &w,
                            saved_view &view) {
  read_stream r(path);
  if (!r.F) return LoadFailed(path, "cannot open the file", RES_NoFile);
  return ReadAheadFrom(*r.F, path.c_str(), worldsFolder, w, view);
}

int game_session::ReadAheadFrom(file_stream &f, const char *name, const std::string &worldsFolder, world &w,
                                saved_view &view) {
  const std::string path = name ? name : "";
  progress_range share(w.Graphics().Progress, 10);
  if (int code = ReadHeader(&f, path, w, view); code != RES_Ok) return code;
  if (w.Read(f) != RES_Ok) return LoadFailed(path, "the world state is unreadable", RES_Fail);
  w.Folder = worldsFolder;
  // The objects and the random positions, to the file's last byte.
  if (w.ReadSaved(f, path.c_str(), nullptr) != RES_Ok) return RES_Fail;
  return RES_Ok;
}

int game_session::Load(const std::string &path, const std::string &worldsFolder) {
  if (!Played) return RES_Fail;
  progress_range whole(Played->Graphics().Progress, 100);
  if (int code = ReadAhead(path, worldsFolder, *Played, SavedView); code != RES_Ok) return code;
  return Played->FinishSaved(path.c_str(), nullptr);
}
