#include "frontend/session/game_session.h"

#include <cstring>

#include "engine/audio/audio_system.h"
#include "engine/little_endian.h"
#include "engine/result.h"
#include "platform/sound_library.h"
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

int game_session::Save(const std::string &) {
  return RES_Fail;
}

int game_session::Encode(std::string &) {
  return RES_Fail;
}

int game_session::Load(const std::string &, const std::string &) {
  return RES_Fail;
}
