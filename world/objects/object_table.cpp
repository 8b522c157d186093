#include "world/objects/object_table.h"

#include <algorithm>

#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/result.h"
#include "world/objects/world_object.h"
#include "world/types/object_type.h"

namespace {

// Owns what a record read brings until the table takes it.
struct slot_list {
  object_array<world_object> Slots;
  slot_list() = default;
  slot_list(const slot_list &) = delete;
  slot_list &operator=(const slot_list &) = delete;
  ~slot_list() {
    for (world_object *o : Slots)
      delete o;
  }
};

void DeleteAll(object_array<world_object> &list) {
  for (world_object *&o : list) {
    delete o;
    o = nullptr;
  }
  list.Clear();
}

// One purge of a removed object: its count one further down once nothing
// holds it, and deleted, its slot emptied, below TABLE_PurgeCount. Answers
// whether it was deleted.
bool PurgeOne(world_object *&o, std::size_t &firstFree, std::size_t slot) {
  // A holder's reference stops the countdown. An object whose count Remove brought to 0 goes to -1
  // at the next purge, and one lower at each later one for as long as it is kept.
  if (o->RefCount > 0) return false;
  o->RefCount -= 1;
  if (o->RefCount >= TABLE_PurgeCount) return false;
  delete o;
  o = nullptr;
  // Keeps the rule Add relies on: no empty slot lies below the first-free mark.
  firstFree = std::min(firstFree, slot);
  return true;
}

int Refuse(const char *why, std::size_t slot, int32_t value) {
  LogPrint(LOG_Error, "object_table::Read : %s (slot %zu, %d)", why, slot, value);
  return RES_Fail;
}

} // namespace

object_table::~object_table() {
  Clear();
}

void object_table::Clear() {
  DeleteAll(Active);
  DeleteAll(Others);
  FirstFreeActive = FirstFreeOther = 0;
  Removed.Clear();
  ScanAll = false;
  HeldCount = 0;
  LimitLogged = false;
}

bool object_table::TakesMore() {
  if (HeldCount < MostHeld) return true;
  if (!LimitLogged)
    LogPrint(LOG_Error, "object_table::Add : the world holds %zu objects, its most; no more are added",
             HeldCount);
  LimitLogged = true;
  return false;
}

world_object *object_table::Add(std::unique_ptr<world_object> obj) {
  if (!obj || !obj->Type) {
    LogPrint(LOG_Error, "object_table::Add : an object without a type");
    return nullptr;
  }
  if (!TakesMore()) return nullptr;
  const bool active = obj->Type->Flags & TF_Active;
  object_array<world_object> &list = active ? Active : Others;
  std::size_t &slot = active ? FirstFreeActive : FirstFreeOther;
  while (slot < list.Size() && list[slot])
    ++slot;
  if (slot == list.Size() && !list.PushBack(nullptr)) {
    LogPrint(LOG_Error, "object_table::Add : no memory for another slot");
    return nullptr;
  }
  world_object *stored = obj.release();
  list[slot] = stored;
  stored->ID = active ? ActiveId(slot) : OtherId(slot);
  stored->RefCount += 1;
  stored->Flags &= ~OF_Removed;
  ++slot;
  ++HeldCount;
  return stored;
}

world_object *const *object_table::Slot(int32_t id) const {
  if (id == 0) return nullptr;
  // Id 1 gives i = 0, slot 0 of Others; the id with i = 0x80000000 is slot 0 of Active. Id 0 would
  // wrap to 0xFFFFFFFF and is turned away above.
  const uint32_t i = static_cast<uint32_t>(id) - 1;
  const object_array<world_object> &list = (i & 0x80000000u) ? Active : Others;
  const std::size_t slot = i & 0x7FFFFFFFu;
  return slot < list.Size() ? &list[slot] : nullptr;
}

world_object *object_table::GetObject(int32_t id) const {
  world_object *const *slot = Slot(id);
  if (!slot || !*slot || ((*slot)->Flags & OF_Removed)) return nullptr;
  return *slot;
}

bool object_table::Remove(world_object &obj) {
  world_object *const *slot = Slot(obj.ID);
  // The pointer must match as well as the id, so that an object the table does not hold, or one
  // already removed, loses no reference here.
  if (!slot || *slot != &obj || (obj.Flags & OF_Removed)) return false;
  obj.Flags |= OF_Removed;
  obj.RefCount -= 1;
  // Without room in the queue the removal still counts; ScanAll then marks Removed as incomplete,
  // and Purge looks through the slots instead.
  if (!ScanAll && !Removed.PushBack(obj.ID)) ScanAll = true;
  return true;
}

bool object_table::AwaitsPurge(int32_t id) const {
  if (ScanAll) return true;
  for (int32_t queued : Removed)
    if (queued == id) return true;
  return false;
}

void object_table::QueueRemoved() {
  Removed.Clear();
  ScanAll = false;
  for (int which = 0; which < 2 && !ScanAll; ++which) {
    const object_array<world_object> &list = which == 0 ? Active : Others;
    for (std::size_t i = 0; i < list.Size(); ++i)
      if (list[i] && (list[i]->Flags & OF_Removed) && !Removed.PushBack(list[i]->ID)) {
        ScanAll = true;
        break;
      }
  }
}

void object_table::Purge() {
  if (ScanAll) QueueRemoved();
  if (ScanAll) {
    // Without room for the queue: the whole walk, as many times as needed.
    for (int which = 0; which < 2; ++which) {
      object_array<world_object> &list = which == 0 ? Active : Others;
      for (std::size_t i = 0; i < list.Size(); ++i)
        if (list[i] && (list[i]->Flags & OF_Removed) &&
            PurgeOne(list[i], which == 0 ? FirstFreeActive : FirstFreeOther, i))
          --HeldCount;
    }
    return;
  }
  if (Removed.Empty()) return;
  // Active ids have the high bit set: the active slots come first, each
  // list in slot order, as in a walk over the slots.
  // Flipping the high bit of the slot part puts them in that order.
  std::sort(Removed.begin(), Removed.end(), [](int32_t a, int32_t b) {
    return ((uint32_t(a) - 1) ^ 0x80000000u) < ((uint32_t(b) - 1) ^ 0x80000000u);
  });
  std::size_t kept = 0;
  for (std::size_t k = 0; k < Removed.Size(); ++k) {
    const int32_t id = Removed[k];
    const uint32_t i = uint32_t(id) - 1;
    const bool active = i & 0x80000000u;
    object_array<world_object> &list = active ? Active : Others;
    const std::size_t slot = i & 0x7FFFFFFFu;
    if (slot >= list.Size() || !list[slot] || !(list[slot]->Flags & OF_Removed)) continue;
    if (PurgeOne(list[slot], active ? FirstFreeActive : FirstFreeOther, slot))
      --HeldCount;
    else
      Removed[kept++] = id;
  }
  while (Removed.Size() > kept)
    Removed.PopBack();
}

int object_table::Write(file_stream &f) const {
  bool ok = WriteU32(&f, 1);
  for (const object_array<world_object> *list : {&Active, &Others}) {
    ok = ok && WriteU32(&f, static_cast<uint32_t>(list->Size()));
    for (const world_object *o : *list) {
      if (!ok) break;
      if (o && !o->Type) {
        LogPrint(LOG_Error, "object_table::Write : object %d has no type", o->ID);
        return RES_Fail;
      }
      // Kind code 0 stands for an empty slot, written so that the objects after it keep their
      // slots and ids.
      ok = WriteU32(&f, o ? static_cast<uint32_t>(o->Type->GetKind()) : 0) && (!o || o->Write(f) == RES_Ok);
    }
  }
  if (!ok) {
    LogPrint(LOG_Error, "object_table::Write : write failed");
    return RES_Fail;
  }
  return RES_Ok;
}

int object_table::Read(file_stream &f) {
  uint32_t version = 0;
  if (!ReadU32(&f, version)) return Refuse("short record", 0, 0);
  if (version != 1) {
    LogPrint(LOG_Error, "object_table::Read : unsupported version %u", version);
    return RES_Version;
  }
  slot_list lists[2];
  std::size_t held = 0;
  for (int which = 0; which < 2; ++which) {
    object_array<world_object> &slots = lists[which].Slots;
    uint32_t count = 0;
    if (!ReadU32(&f, count)) return Refuse("short record", 0, 0);
    // Every slot holds at least its kind code.
    if (count > TABLE_MaxSlots || uint64_t(count) * 4 > FileSize(&f))
      return Refuse("slot count beyond the record", 0, static_cast<int32_t>(count));
    slots.Reserve(count);
    if (slots.Capacity() < count) return Refuse("no memory for the slots", 0, static_cast<int32_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
      uint32_t kind = 0;
      if (!ReadU32(&f, kind)) return Refuse("short record", i, 0);
      if (kind == 0) {
        slots.PushBack(nullptr);
        continue;
      }
      std::unique_ptr<world_object> obj(CreateObject(static_cast<int32_t>(kind)));
      if (!obj) return Refuse("kind code without an object class", i, static_cast<int32_t>(kind));
      obj->World = World;
      if (obj->Read(f) != RES_Ok) return Refuse("object record refused", i, static_cast<int32_t>(kind));
      const int32_t id = which == 0 ? ActiveId(i) : OtherId(i);
      if (obj->ID != id) return Refuse("object id is not its slot's", i, obj->ID);
      if (obj->RefCount < TABLE_PurgeCount || obj->RefCount > TABLE_MaxRefCount)
        return Refuse("reference count out of range", i, obj->RefCount);
      if (++held > MostHeld)
        return Refuse("more objects than the world holds", i, static_cast<int32_t>(held));
      // In a world read back nothing but the world holds a count: a live
      // object has the world's one, a removed one none (0 or below, where
      // the purge counts on). A count saved while something else held the
      // object (a selection once did) would keep it from ever being purged
      // once removed.
      obj->RefCount = (obj->Flags & OF_Removed) ? std::min(obj->RefCount, 0) : 1;
      slots.PushBack(obj.release());
    }
  }
  Clear();
  Active.Assign(lists[0].Slots);
  Others.Assign(lists[1].Slots);
  HeldCount = held;
  QueueRemoved();
  // Clear started the search for empty slots at slot 0.
  lists[0].Slots.Clear();
  lists[1].Slots.Clear();
  return RES_Ok;
}
