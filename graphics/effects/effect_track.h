#pragma once
// An effect track animates one sprite effect by keyframes: it owns the
// effect and a time-sorted list of keys of the effect's key class, moves
// its time on every step and writes the values for that time into the
// effect. A track list is the ordered set of tracks a drawable carries;
// its effects are applied (and their rectangles adjusted) in list order.
//
// Track record: u32 version 1, i32 ID, i32 Time, u32 Flags, i32 effect
// type, the effect's record, u32 key count, the key records in list order.
// List record: u32 version 1, u32 track count, the track records.
#include <cstdint>
#include <memory>

#include "engine/containers/clone_list.h"
#include "engine/containers/list.h"
#include "graphics/effects/effect_key.h"
#include "graphics/effects/sprite_effect.h"

struct file_stream;

enum : unsigned {
  TRACK_Backwards = 1, // time runs backwards
  // Loop modes, (Flags >> 1) & 15; other values act as clamp.
  TRACK_Clamp = 0,
  TRACK_PingPong = 1,
  TRACK_Once = 2,
  TRACK_Wrap = 3,
};

class effect_track {
public:
  effect_track() = default;
  // Copies are deep (Assign).
  effect_track(const effect_track &other) { Assign(other); }
  effect_track &operator=(const effect_track &other) {
    Assign(other);
    return *this;
  }
  ~effect_track();

  // Moves the time by dt (against it when running backwards) and applies
  // the loop mode at the ends of the key range; false only when a once
  // track reached an end.
  bool Advance(int dt);
  // Writes the values for the current time into the effect.
  void Update();
  // Fills a key of the effect's key class with the values for the current
  // time: its Time becomes the track's, or that of the key copied.
  void EvaluateKey(effect_key &key) const;
  // Inserts a clone after every key of the same or an earlier time, then
  // updates the effect.
  void AddKey(const effect_key &key);
  void ClearKeys();
  const clone_list<effect_key> &Keys() const { return KeyList; }
  int GetTime() const { return Time; }
  // The time is set as it is; Update writes its values into the effect.
  void SetTime(int32_t time);
  uint32_t GetFlags() const { return Flags; }
  void SetFlags(uint32_t flags);
  // The effect the track animates; null without one.
  const sprite_effect *GetEffect() const { return Effect.get(); }
  // Takes the effect (the one held before is destroyed).
  void SetEffect(std::unique_ptr<sprite_effect> effect);
  unsigned LoopMode() const { return (Flags >> 1) & 15; }
  // True when advancing by any dt >= 0 and updating would change nothing:
  // the time rests at the end of the key range it runs towards, the loop
  // mode holds it there, and the effect holds the values of that time.
  // Every change of the keys, the time, the flags or the effect clears it;
  // Update sets it again where it holds.
  bool Settled() const { return IsSettled; }

  // RES_Ok, or RES_Fail when a write fails or the track has no effect.
  int Write(file_stream &stream) const;
  // RES_Ok, RES_Version for another version, RES_Fail for a short record or
  // an effect or key
  // that cannot be read; after a failure the track has no effect and no
  // keys.
  int Read(file_stream &stream);
  // Deep copy: time, ID, flags, a clone of the effect and of every key.
  void Assign(const effect_track &other);

  int32_t ID = 0;

private:
  // The key in use at the current time, or the pair to blend (p, n) at t.
  struct choice {
    const effect_key *Use = nullptr;
    const effect_key *Before = nullptr, *After = nullptr;
    int32_t Blend = 0;
  };
  choice Choose() const;
  void Discard();
  // Advance without the settled mark.
  bool Step(int dt);
  // Whether the time rests where Advance(dt >= 0) leaves it.
  bool AtRest() const;

  clone_list<effect_key> KeyList;
  int32_t Time = 0;
  std::unique_ptr<sprite_effect> Effect;
  uint32_t Flags = 0;
  bool IsSettled = false;
};

class effect_track_list : public list<effect_track> {
public:
  // Advances every track, removes the ended ones and updates the others
  // (settled tracks stay as they are, which is the same).
  void Advance(int dt);
  // Every track is settled (true for no tracks).
  bool Settled() const {
    for (const effect_track &t : *this)
      if (!t.Settled()) return false;
    return true;
  }
  // The first track whose effect has the type and whose ID is id; tracks
  // without an effect never match.
  effect_track *Find(int type, int id) const;
  // Appends a clone of each track's effect in list order, passing over
  // tracks without one.
  void CollectEffects(effect_list &out) const;

  int Write(file_stream &stream) const;
  // RES_Ok, RES_Version for another version, RES_Fail at the first track that
  // fails (the tracks read so far stay, the failed one too).
  int Read(file_stream &stream);
};
