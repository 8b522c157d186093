#pragma once
// One game in progress: the world being played, whether it runs, is paused,
// won or lost, the level that follows a victory, and the view and selection
// that a save game keeps. The session owns its world, ticks it only while
// running, pauses and resumes the effect sounds with the game, and writes
// and reads the save-game file:
//
//   i32 version (2 written; 1 and 2 read)
//   the saved view: 672 bytes (version 2) or the 12-byte camera (version 1)
//   char[128] the world's level file name, zeros after its terminator
//   the world state record, then the object table record
//   the random positions' block (u32 version 1, i32 random_index, i32
//   random_index2), written since version 2; a file that ends at the
//   object table (every file written before) loads with the positions as
//   they stand
//
// A save holds no type library, texts, script state or graphics: they are
// read again from the level's files in the worlds folder through the saved
// world's base name, and the level script runs again from its start.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "control/behaviours/mission_front.h"
#include "engine/fixed.h"

class audio_system;
class world;
struct file_stream;

// The run states (RUN_Won and RUN_Lost come with the mission front).
enum : int32_t {
  RUN_Running = 1,
  RUN_Paused = 2,
};

// The effect sounds' channel group, paused with the game; the music's group
// is never paused.
constexpr int SESSION_EffectGroup = 1;
constexpr int SESSION_MusicGroup = 2;

// The front-end state a save game keeps, the same layout in the file: the
// camera (three fixed words), ten selection groups of fifteen object ids
// and the selection's fifteen ids (0 is an empty entry), each a
// little-endian int32.
struct saved_view {
  static constexpr int VIEW_Groups = 10;
  static constexpr int VIEW_GroupSize = 15;
  static constexpr std::size_t VIEW_Bytes = 672;
  static constexpr std::size_t VIEW_CameraBytes = 12;

  fixed CameraX, CameraY, CameraZ;
  int32_t SavedGroups[VIEW_Groups][VIEW_GroupSize] = {};
  int32_t SavedSelection[VIEW_GroupSize] = {};

  // Everything back to zero.
  void Clear() { *this = saved_view{}; }
  // The 672 bytes of the file.
  void Encode(uint8_t (&out)[VIEW_Bytes]) const;
  // From the first n bytes of the block (12 or 672): the fields beyond n
  // stay zero.
  void Decode(const uint8_t *bytes, std::size_t n);
};

class game_session {
public:
  static constexpr int32_t SESSION_Version = 2;
  static constexpr std::size_t SESSION_NameSize = 128;

  // Paused, without a world; the effect group is paused and resumed on the
  // sound device (may be null: nothing to pause).
  explicit game_session(audio_system *audio = nullptr);
  ~game_session();
  game_session(const game_session &) = delete;
  game_session &operator=(const game_session &) = delete;

  int32_t RunState() const { return State; }
  // Running -> paused pauses the effect group, paused -> running resumes
  // it; to running always restarts the world's clock (no steps are caught
  // up). Other changes leave the sound alone.
  void SetState(int32_t state);
  // One world tick while running; nothing in any other state.
  void Tick();

  world *World() const { return Played.get(); }
  // The session's world from now on (the previous one is destroyed first).
  void SetWorld(std::unique_ptr<world> w);
  // Destroys the world when there is one, its level samples given back.
  void DestroyWorld();

  // The level after a victory; empty for none. Names longer than the file
  // field are refused (false), never cut.
  const std::string &NextLevel() const { return Next; }
  bool SetNextLevel(const std::string &level);

  // Writes the save game to the path through a temporary file beside it,
  // synced and renamed over the old one: RES_Ok; RES_NoFile when the
  // temporary file cannot be created; RES_Fail when a write, the sync or the
  // rename fails or there is no world. The old file stays whole on every
  // failure.
  int Save(const std::string &path);
  // The save game's bytes (what Save writes): RES_Ok, or RES_Fail (a part
  // fails, no world, or the level name does not fit its field).
  int Encode(std::vector<uint8_t> &out);
  // Reads the save game at the path into the session's world (a freshly
  // made one without objects), the level's companion files coming from
  // worldsFolder: ReadAhead, then the world's FinishSaved. RES_Ok;
  // RES_NoFile when the file cannot be opened; RES_Version for a version
  // other than 1 and 2; RES_Fail when a read or a load step fails (the
  // world is then partly loaded).
  int Load(const std::string &path, const std::string &worldsFolder);
  // The first half of a load, into w (a fresh world) and view: the header,
  // the world state, the level's type library, the objects and the random
  // positions when the file has them, to the file's last byte (the
  // positions are taken when the world's load finishes). Touches nothing outside w, so a file refused here
  // leaves the running game as it was. The answers of Load.
  static int ReadAhead(const std::string &path, const std::string &worldsFolder, world &w, saved_view &view);
  // The same from a memory stream holding the whole file (name is for the
  // log).
  static int ReadAheadFrom(file_stream &f, const char *name, const std::string &worldsFolder, world &w,
                           saved_view &view);

  saved_view SavedView;

private:
  int32_t State = RUN_Paused;
  std::unique_ptr<world> Played;
  std::string Next;
  audio_system *Audio;
};
