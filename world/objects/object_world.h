#pragma once
// What a world object and an object type need of the world they live in:
// its clock, the level's types and sounds, the sound device, the event
// workers and, for what moves, searches and spawns in it, the level itself.
// The world implements it; tests implement it with what they set up by
// hand.
#include <cstdint>

class audio_system;
class world;
class object_type;
class object_workers;
class sound_list;

class object_world {
public:
  virtual ~object_world() = default;

  // World steps done since the level was made.
  virtual int32_t TickCount() const = 0;
  // The level's type of a persistent type id; null when none has it.
  virtual object_type *FindType(int32_t typeId) = 0;
  // The level's sound records; null when there are none.
  virtual sound_list *Sounds() = 0;
  // The sound device; null when there is none.
  virtual audio_system *Audio() = 0;
  // Where events go that a type hands to a named worker; null when no
  // script runs (such events then answer 0).
  virtual object_workers *Workers() = 0;
  // The level with its grid, path finder, sides and object table; null for
  // a stand-in of the tests (its objects then neither move on a grid nor
  // search, spawn or find other objects).
  virtual world *Level() { return nullptr; }
  virtual const world *Level() const { return nullptr; }
};
