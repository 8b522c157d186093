#pragma once
// A world object: one placed instance of an object type, a box at a
// position with a frame to draw, a side, a name and sprite effects. The
// world's object table owns the objects and gives them their ids; this
// class serves the kinds KIND_Object and KIND_Ground unchanged, and every
// other kind's object class derives from it.
//
// Record (little-endian): u32 version 2 (1 and 2 read), i32 ID, RefCount,
// u32 Flags, i32 type id, X, Y, Z, Frame, SizeX, SizeY, SizeZ, Side, the
// effect track list, i32 NameText (version 2).
#include <cstdint>
#include <memory>

#include "engine/class_family.h"
#include "engine/fixed.h"
#include "graphics/effects/effect_track.h"

class object_type;
class object_world;
class renderer;
struct file_stream;

enum : uint32_t {
  OF_Removed = 1, // taken out of play, waiting for the purge
  OF_Hidden = 2,  // not drawn, not picked, passed over by most searches
  OF_Queried = 4, // the spatial grid's visit mark during a query
};

// The sound category of looped engine sounds.
constexpr int SOUND_CategoryEngine = 19;

// What the object table gives an object: its id and its count of
// references. A copy of an object is in no table and takes neither.
struct table_entry {
  table_entry() = default;
  table_entry(const table_entry &) {}
  table_entry &operator=(const table_entry &) = delete;

  int32_t ID = 0;
  int32_t RefCount = 0;
};

class world_object : public table_entry {
public:
  world_object() = default;
  virtual ~world_object() = default;
  world_object &operator=(const world_object &) = delete;

  // Makes a new object of the type at a position: RES_Ok, or RES_Fail (and
  // nothing changed) when there is no type or its kind makes objects of another
  // class.
  virtual int Init(object_type *type, fixed x, fixed y, fixed z, object_world *world);
  // RES_Ok, or RES_Fail at the first failing write.
  virtual int Write(file_stream &f) const;
  // World must be set first: the type id is looked up in its types. RES_Ok;
  // RES_Version for another version; RES_Fail for a short record, a failing
  // effect list, a type id the world does not know, or a type whose kind makes
  // objects of another class. Fields read before a failure stay (Type is null
  // then).
  virtual int Read(file_stream &f);
  // Queues the frame for this display frame at the object's screen point
  // minus the type's hot spot (passive objects first follow the world's
  // clock through animation 1); hidden objects and frames outside the
  // type's frames draw nothing.
  virtual void Draw(renderer &out, int screenX, int screenY);
  // A new object of the same class, equal to this one but for the id and
  // the reference count (and what each class keeps for the original
  // alone); null without memory.
  virtual std::unique_ptr<world_object> Clone() const;
  // The kind of the class (see ObjectClassKind).
  virtual int32_t GetKind() const;
  static bool HoldsKind(int32_t) { return true; }

  // Queues the frame the object holds, never cycled; nothing when it is
  // hidden or the frame lies outside the type's frames.
  void DrawHeldFrame(renderer &out, int screenX, int screenY);
  // Whether objects of the type are of this object's class.
  bool FitsType(const object_type &type) const;
  // Plays one of the type's sounds of the category at the object: the
  // channel, or RES_Fail when the type has none.
  int PlaySound(int category);
  // Keeps a looped engine sound (category 19, whatever category is given)
  // running at the object: a channel that still plays (or is paused) is
  // moved to the object and answered; otherwise one of the type's engine
  // sounds starts with the velocity (world units per step, as floats) and
  // its channel is answered; -1 when the type has none. Which one starts
  // depends on the object alone, never on the random table, so the game
  // goes the same way whatever the sound device does with the channels.
  int PlayLoopSound(int category, int channel, float vx, float vy, float vz);

  uint32_t Flags = 0;
  object_world *World = nullptr; // not saved
  object_type *Type = nullptr;   // saved as its TypeID
  // The box corner with the smallest coordinates.
  fixed X, Y, Z;
  // The frame drawn: -1 until Init, 0 after.
  int32_t Frame = -1;
  fixed SizeX, SizeY, SizeZ;
  int32_t Side = 0;
  int32_t NameText = 0;
  effect_track_list Effects;

protected:
  // Every field but the table's; the effects deep.
  world_object(const world_object &) = default;
};

// A new object of the class of a kind code, constructed but not
// initialised: world_object for KIND_Object and KIND_Ground, the unit
// objects for the unit kinds, building_object for KIND_Building, item_object
// for KIND_Item, particles and emitters, the ammunition and projectile
// objects; null for KIND_Base, weapons, codes of no object class and without
// memory.
std::unique_ptr<world_object> CreateObject(int32_t kind);
