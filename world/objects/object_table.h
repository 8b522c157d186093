#pragma once
// Owns every object placed in the world and gives each its id. Objects of
// active types (TF_Active: ticked every step, pickable) sit in the active
// slots, all others in the other slots. Ids are slot numbers, so a lookup
// is one array read:
//
//   0                              no object
//   (i | 0x80000000) + 1           active slot i (0x80000001 for slot 0,
//                                  negative as an int)
//   i + 1                          other slot i
//
// An object is in play from Add to Remove. Meanwhile the table holds one
// reference for the world in its RefCount; another holder may take more
// (the selection once did; it holds ids now). A removed object stays in its slot, invisible to GetObject,
// until Purge has found its count at 0 or below on 33 world steps: then it is deleted and its slot is empty,
// and the next object added to that list takes the slot and with it the id. A holder of an id learns that its
// object is gone only from GetObject answering null before the id is
// taken again.
//
// The table holds at most its limit of objects, removed ones awaiting the
// purge included (TABLE_MaxObjects unless set lower): past it no object is
// added, so that what a level's data spawns cannot grow without end (an
// emitter of emitters, say). The first refusal is logged.
//
// Standing rules (tests/world/objects/table_invariants.h checks them): an
// object sits in one slot only and its ID is that slot's; its reference
// count lies between TABLE_PurgeCount and TABLE_MaxRefCount (a removed
// object has not passed 33 purges) and is accounted for: the world's one
// for a live object, none for a removed one, and one more for each count
// another holder took (nothing in the program takes any now); no object
// keeps OF_Queried; Held() is the number of objects in the slots, at most
// TABLE_MaxObjects.
//
// Record (little-endian): u32 version 1; u32 n, then per active slot an
// i32 kind code (0 for an empty slot) followed, when not 0, by the object's
// record (world_object::Write); u32 m and the other slots the same way.
// Empty slots are written too, so every object reads back into its own
// slot with its own id, removed objects with their flags and count. A
// table read back holds no other holder's counts: each live object counts
// 1, each removed one its count but at most 0.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/containers/array.h"

class object_world;
class world_object;
struct file_stream;

// Sane limit on the slots of one list read from a file.
constexpr uint32_t TABLE_MaxSlots = 1 << 20;
// A removed object is deleted by the purge that takes its count below this.
constexpr int32_t TABLE_PurgeCount = -32;
// Sane limit on a reference count read from a file.
constexpr int32_t TABLE_MaxRefCount = 1 << 16;
// The most objects a table holds: far above any level (the densest scenes
// of the benchmarks hold some 70,000 objects, the game's levels a few
// hundred), and at a few hundred bytes an object still within memory.
constexpr std::size_t TABLE_MaxObjects = std::size_t(1) << 20;

class object_table {
public:
  // The world is given to every object read from a file.
  explicit object_table(object_world *world = nullptr) : World(world) {}
  ~object_table();
  object_table(const object_table &) = delete;
  object_table &operator=(const object_table &) = delete;

  // Deletes every object and empties both lists.
  void Clear();

  // Takes the object into play: into the first empty slot of its list
  // (active when its type has TF_Active), else a new slot at the end. Gives
  // it its id, the world's reference and clears OF_Removed. Answers the
  // stored object; null when the object has no type, the table holds its
  // limit (see TakesMore) or the list cannot grow (the object is deleted
  // then).
  world_object *Add(std::unique_ptr<world_object> obj);
  // Whether the table takes another object: false once it holds its
  // limit, logged the first time (until the table is cleared or read).
  bool TakesMore();
  // The objects in the slots, removed ones included.
  std::size_t Held() const { return HeldCount; }
  std::size_t Limit() const { return MostHeld; }
  // A lower limit (at most TABLE_MaxObjects), for a world that must stay
  // small; objects held beyond it stay until they are purged.
  void SetLimit(std::size_t most) { MostHeld = most < TABLE_MaxObjects ? most : TABLE_MaxObjects; }
  // The object of an id; null for 0, an empty slot or a slot beyond the
  // list, and for a removed object.
  world_object *GetObject(int32_t id) const;
  // Takes a stored object out of play: OF_Removed, the world's reference
  // dropped. Answers false, changing nothing, for an object removed
  // already and one that is not this table's. The caller takes it out of
  // the spatial grid.
  bool Remove(world_object &obj);
  // Once per world step: every removed object whose count is 0 or below
  // counts one further down and is deleted below TABLE_PurgeCount (on the
  // 33rd purge); active slots first, each list in slot order. Only the
  // removed objects are visited.
  void Purge();
  // Whether the purge will visit the object of this id: true for every
  // removed object still in its slot (a standing rule the table tests
  // check).
  bool AwaitsPurge(int32_t id) const;

  // RES_Ok, or RES_Fail when a write fails (or an object has no type).
  int Write(file_stream &f) const;
  // RES_Ok; RES_Version for a version other than 1; RES_Fail for a short
  // record, a slot count beyond TABLE_MaxSlots or what the stream can hold,
  // more objects than the table's limit, a kind code without an object class,
  // an object record that fails (an unknown type id or a type of another object
  // class among them), an object whose id is not its slot's or whose reference
  // count is out of range. The counts are the world's alone (1 for a live
  // object, at most 0 for a removed one: no holder of another count is read
  // with them). The table takes the read objects only when all of them checked
  // out; a refused record leaves it as it was. The read objects are not filed
  // in the spatial grid: the loader does that.
  int Read(file_stream &f);

  // The slots, for walking the lists (the world's event pass visits the
  // active ones); an empty slot is null, and removed objects are there
  // until purged.
  std::size_t ActiveSlots() const { return Active.Size(); }
  world_object *ActiveSlot(std::size_t i) const { return i < Active.Size() ? Active[i] : nullptr; }
  std::size_t OtherSlots() const { return Others.Size(); }
  world_object *OtherSlot(std::size_t i) const { return i < Others.Size() ? Others[i] : nullptr; }

  static int32_t ActiveId(std::size_t slot) {
    return static_cast<int32_t>((uint32_t(slot) | 0x80000000u) + 1);
  }
  static int32_t OtherId(std::size_t slot) { return static_cast<int32_t>(uint32_t(slot) + 1); }

private:
  // The slot an id names, whether or not its object is removed; null
  // when there is none.
  world_object *const *Slot(int32_t id) const;

  object_world *World;
  object_array<world_object> Active;
  object_array<world_object> Others;
  // No slot of the list below these is empty: Add searches from there,
  // and the purge lowers them where it empties a slot.
  std::size_t FirstFreeActive = 0;
  std::size_t FirstFreeOther = 0;
  // The ids of the removed objects still in their slots, each once. When
  // the queue could not grow, ScanAll makes the next purge walk every slot
  // and fill the queue anew.
  array<int32_t, 32> Removed;
  bool ScanAll = false;
  std::size_t HeldCount = 0;
  std::size_t MostHeld = TABLE_MaxObjects;
  // The refusal at the limit was logged.
  bool LimitLogged = false;

  // Fills Removed from the slots, in purge order.
  void QueueRemoved();
};
