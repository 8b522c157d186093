#include "world/units/unit_object.h"

#include <new>

#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/random_table.h"
#include "engine/result.h"
#include "graphics/renderer.h"
#include "path/path_finder.h"
#include "world/combat/combat_rules.h"
#include "world/grid/spatial_grid.h"
#include "world/objects/object_table.h"
#include "world/particles/particle_object.h"
#include "world/units/unit_control.h"
#include "world/weapons/weapon_type.h"
#include "world/world.h"

namespace {

// A unit carries at most this many usable items.
constexpr int UNIT_MaxUsableItems = 8;
// Allies within this half size around an attacked unit hear of it.
// The steps a particle spawned as a hit effect lives.
constexpr int32_t UNIT_HitEffectLife = 15;
const fixed UNIT_AlertReach = fixed(256);

bool IsUsableItem(const object_type *type) {
  const uint32_t low = ClassByte(type->Flags);
  return low == CLASSBYTE_UsableItem || low == CLASSBYTE_UsableItem2;
}

// The path cell of a point: its offset from the world's lower corner in
// 16 px cells, truncated toward zero.
int CellOf(fixed p, fixed origin) {
  // A pixel is 256 raw units, so a 16 px cell is 4096: a point 40 px from the corner is 10240 raw
  // and falls in cell 2. The difference is taken in 64 bits so that distant points can't overflow
  // it.
  return int((int64_t(p.Raw) - origin.Raw) / 4096);
}

} // namespace

// While an item's handler runs, the unit follows where the item's record
// goes when the handler changes the list, so that the record used is the
// one taken away.
struct unit_object::item_cursor {
  int Index;
  // The record itself was taken away; Index is where the next one stands.
  bool Gone = false;
  // The cursor of the handler that was already running when this one began; a handler may itself
  // use an item, so cursors nest like the calls.
  item_cursor *Outer;
};

// Constructor and destructor are defined here because the header only declares unit_control, and
// the unique_ptr that holds it needs the full class to delete it.
unit_object::unit_object() = default;

unit_object::unit_object(const unit_object &) = default;

// Returning the mover goes through World, so the world and its path finder must outlive the unit.
unit_object::~unit_object() {
  SetMover(nullptr);
}

world *unit_object::Host() const {
  return World ? World->Level() : nullptr;
}

void unit_object::RunEngineSound(float, float) {}

void unit_object::StopEngineSound() {}

void unit_object::SetMover(path_mover *mover) {
  // Without this test, setting the mover already held would free it and then keep the freed
  // pointer.
  if (Mover == mover) return;
  if (Mover)
    if (world *host = Host()) host->PathFinder->FreeMover(Mover);
  Mover = mover;
}

path_mover *unit_object::NewMover(world &host) const {
  path_mover *mover = host.PathFinder->AllocMover();
  if (!mover) return nullptr;
  mover->Claimed = true;
  mover->Width = mover->Height = int8_t(MoverSize());
  mover->X = CellOf(X, host.Bounds.x0);
  mover->Y = CellOf(Y, host.Bounds.y0);
  return mover;
}

bool unit_object::TakeMover() {
  SetMover(nullptr);
  world *host = Host();
  if (!host) return false;
  path_mover *mover = NewMover(*host);
  if (!mover) {
    LogPrint(LOG_Error, "unit_object : no path mover is free for unit %d", ID);
    return false;
  }
  // The mover stands on the unit's cell even when another holds it.
  Mover = mover;
  return host->PathFinder->PlaceMover(mover, mover->X, mover->Y);
}

int unit_object::Init(object_type *type, fixed x, fixed y, fixed z, object_world *in) {
  if (int r = world_object::Init(type, x, y, z, in)) return r;
  unit_type *t = UnitType();
  Facing = 0;
  TickCount = GetRandom().Raw;
  Action = action_state();
  Action.Current.Code = t->FindAnimRecord(UA_Stand)           ? UA_Stand
                        : t->FindAnimRecord(UA_DriveStraight) ? UA_DriveStraight
                                                              : UA_None;
  Action.UpdateFrame(*this);
  world *host = Host();
  Control = host ? host->MakeUnitControl() : nullptr;
  if (Control) Control->Start(*this);
  Items = t->StartItems;
  Health = t->MaxHealth;
  DamageThreshold = t->DamageThreshold;
  Speed = t->Speed;
  SightRange = t->SightRange;
  Regen = t->Regen;
  WeaponType = t->WeaponType;
  Lying = 0;
  const weapon_type *weapon = host ? As<weapon_type>(host->FindType(WeaponType)) : nullptr;
  Ammo = weapon ? weapon->Magazine : 0;
  Reserved = SecondAmmo = 0;
  Abilities = 0;
  Cooldown = 0;
  TakeMover();
  return RES_Ok;
}

void unit_object::TradeMover() {
  if (!Mover) return;
  world *host = Host();
  // The new mover is taken while the old one is held.
  SetMover(host ? NewMover(*host) : nullptr);
}

namespace {

// A unit's fields after its carried items, in record order (versions 1
// and 2; version 2 adds SecondCooldown after them); mover stands for the
// unit's path mover.
template <typename Unit, typename Mover> auto UnitFields(Unit &u, Mover &mover) {
  return record_fields(u.Health, u.DamageThreshold, u.Speed, u.SightRange, u.Lying, u.WeaponType, u.Ammo,
                       u.Reserved, u.SecondAmmo, u.Abilities, u.TickCount, u.Regen, u.Cooldown, mover);
}
// The same as version 7 has them.
template <typename Unit, typename Mover> auto OldUnitFields(Unit &u, Mover &mover) {
  return record_fields(u.Health, u.DamageThreshold, u.Speed, u.SightRange, u.WeaponType, u.TickCount, u.Regen,
                       u.Cooldown, mover);
}

} // namespace

int unit_object::Write(file_stream &f) const {
  if (!WriteI32(f, 2) || world_object::Write(f) != RES_Ok || !FileWrite(&f, &Facing, 1) ||
      Action.Write(f) != RES_Ok || !Control || Control->Write(f) != RES_Ok ||
      WriteCarriedItems(f, Items) != RES_Ok)
    return RES_Fail;
  const world *host = Host();
  const int32_t mover = Mover && host ? host->PathFinder->MoverIndex(Mover) : -1;
  return WriteFields(f, UnitFields(*this, mover)) && WriteFields(f, record_fields(SecondCooldown)) ? RES_Ok
                                                                                                   : RES_Fail;
}

int unit_object::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadVersion(f, version, {1, 2, 7}, "unit_object::Read")) return r;
  if (world_object::Read(f) != RES_Ok) return RES_Fail;
  world *host = Host();
  if (!As<unit_type>(Type) || !host) {
    LogPrint(LOG_Error, "unit_object::Read : unit %d has no unit type or no world", ID);
    return RES_Fail;
  }
  if (!Control) Control = host->MakeUnitControl();
  if (!FileRead(&f, &Facing, 1) || Action.Read(f) != RES_Ok || !Control || Control->Read(f) != RES_Ok ||
      ReadCarriedItems(f, Items) != RES_Ok)
    return RES_Fail;
  int32_t mover = -1;
  if (version == 7) {
    if (!ReadFields(f, OldUnitFields(*this, mover))) return RES_Fail;
  } else {
    if (!ReadFields(f, UnitFields(*this, mover))) return RES_Fail;
    if (version == 2 && !ReadFields(f, record_fields(SecondCooldown))) return RES_Fail;
  }
  SetMover(nullptr);
  if (mover != -1) {
    path_mover *held = host->PathFinder->MoverAt(mover);
    if (held && (held->Flags & MOVER_InUse) && !held->Claimed) {
      held->Claimed = true;
      Mover = held;
      return RES_Ok;
    }
    LogPrint(LOG_Error, "unit_object::Read : unit %d names mover %d, which is %s", ID, mover,
             !held                          ? "not in the path finder"
             : !(held->Flags & MOVER_InUse) ? "not in use"
                                            : "another unit's");
  }
  if (TakesMoverOnRead()) TakeMover();
  return RES_Ok;
}

// What decides a unit's mover on read: a record that names a mover of the
// restored path finder gets that one. A record without one (-1) stands for
// a unit the running game left without a mover, and so the reader leaves
// it without one: a removed unit (RemoveObject frees it), a dying or dead
// one (the die action frees it, and the unit lies dead until the purge) or
// one at 0 health or below. A living unit without a mover is what the
// level files and older records hold for a unit that is yet to stand on
// the grid, and it takes one as Init gives it; in the running game a
// living unit lacks one only when the whole mover table was in use, which
// the restored table still is. A named mover that is not there is a
// spoiled record and is handled as -1.
bool unit_object::TakesMoverOnRead() const {
  const int32_t code = Action.Current.Code;
  return !(Flags & OF_Removed) && Health > 0 && code != UA_DieStanding && code != UA_DieLying;
}

void unit_object::Draw(renderer &out, int screenX, int screenY) {
  DrawHeldFrame(out, screenX, screenY);
}

void unit_object::Tick() {
  Abilities = UnitType()->Capabilities;
  TickItems();
  Action.Step(*this);
  if (Control) Control->UpdateOrders(*this);
  if (Control) Control->UpdateBehaviours(*this);
  CountTick();
  if (SecondCooldown > 0) --SecondCooldown;
}

void unit_object::Hit(world_object *attacker, event_arg damage) {
  unit_object *infantry = attacker && attacker->Type && attacker->Type->GetKind() == KIND_Unit
                              ? As<unit_object>(attacker)
                              : nullptr;
  if (Class(Type->Flags) != CLASS_Vehicle && Control && infantry) Control->Attacked(*this, *infantry);
  world *host = Host();
  if (damage == 0 || (Flags & OF_Hidden) || !host) return;
  object_type *effect = host->FindType(UnitType()->HitEffectType);
  if (!effect) return;
  // A hit effect made of a particle lasts a fixed 15 steps.
  if (particle_object *puff = As<particle_object>(host->SpawnObject(*effect, X, Y, Z + (SizeZ >> 1))))
    puff->LifeTotal = puff->LifeLeft = UNIT_HitEffectLife;
}

void unit_object::Spawned() {
  const unit_type *t = UnitType();
  if (Class(t->Flags) != CLASS_Infantry) return;
  switch (Subclass(t->Flags)) {
  case 1:
  case 6:
  case 7:
  case 8:
    SecondAmmo = t->Params[PARAM_SecondAmmo];
    break;
  case 2:
    if (world *host = Host())
      if (const weapon_type *second = As<weapon_type>(host->FindType(t->Params[PARAM_SecondWeapon])))
        SecondAmmo = second->Magazine;
    break;
  default:
    break;
  }
}

void unit_object::Alerted(unit_object &attacked, world_object *attacker) {
  if (Class(Type->Flags) != CLASS_Vehicle && Control) Control->AllyAttacked(*this, attacked, attacker);
}

// The result is emptied before the world is checked, so a failure never leaves old objects in it.
int unit_object::FindObjectsAround(object_array<world_object> &result, fixed halfSize) {
  world *host = Host();
  result.Clear();
  if (!host) return RES_Fail;
  const fixed cx = X + (SizeX >> 1), cy = Y + (SizeY >> 1);
  box3d box(cx - halfSize, cy - halfSize, fixed(0), cx + halfSize, cy + halfSize, host->Bounds.z1);
  host->Grid.Query(box, result, TF_Active, TF_Active);
  return result.Empty() ? RES_Fail : RES_Ok;
}

int unit_object::FindEnemiesInView(object_array<world_object> &result, fixed halfSize) {
  world *host = Host();
  if (Side == 0 || !host) return 0;
  const fixed cx = X + (SizeX >> 1), cy = Y + (SizeY >> 1);
  FindEnemiesInBox(
      *this, result,
      box3d(cx - halfSize, cy - halfSize, fixed(0), cx + halfSize, cy + halfSize, host->Bounds.z1));
  std::size_t kept = 0;
  for (world_object *obj : result) {
    // The byte subtraction wraps round the circle: facing 250 and direction 10 give 16, which is
    // in view, while facing 10 and direction 200 give 190, which is not. Values from 200 to 255
    // stand for 56 to 1 steps on the other side.
    const uint8_t off = uint8_t(DirectionTo(*this, *obj) - Facing);
    // Kept objects move to the front of the same array; kept never passes the object being read,
    // so nothing unread is overwritten.
    if (off < 57 || off > 199) result[kept++] = obj;
  }
  while (result.Size() > kept)
    result.PopBack();
  return int(kept);
}

void unit_object::AlertAllies(world_object *attacker) {
  object_array<world_object> near;
  if (FindObjectsAround(near, UNIT_AlertReach) != RES_Ok) return;
  for (world_object *obj : near)
    if (obj != this && obj->Type && Class(obj->Type->Flags) == CLASS_Infantry && obj->Side == Side)
      obj->Type->SendEvent(*obj, EV_Alert, EventArg(this), EventArg(attacker));
}

// Each running handler's position is corrected. With a handler on item 3, erasing item 1 moves its
// Index to 2, erasing item 3 sets Gone, and erasing item 5 changes nothing.
void unit_object::EraseItem(int index) {
  Items.Erase(Items.begin() + index);
  for (item_cursor *c = Cursors; c; c = c->Outer) {
    if (index < c->Index)
      --c->Index;
    else if (index == c->Index)
      c->Gone = true;
  }
}

void unit_object::TickItems() {
  world *host = Host();
  if (!host) return;
  item_cursor cursor{0, false, Cursors};
  Cursors = &cursor;
  while (cursor.Index >= 0 && std::size_t(cursor.Index) < Items.Size()) {
    cursor.Gone = false;
    object_type *type = host->FindType(Items[std::size_t(cursor.Index)].TypeID);
    if (!type) {
      ++cursor.Index;
      continue;
    }
    int answer = type->SendEvent(*host, EventArg(&Items[std::size_t(cursor.Index)]), EV_Carry, EventArg(this),
                                 EventArg(type));
    // The next record has already slid into this index, so stepping on would skip it, and obeying
    // the answer would take away the wrong item.
    if (cursor.Gone) continue;
    if (answer == 1)
      EraseItem(cursor.Index);
    else
      ++cursor.Index;
  }
  Cursors = cursor.Outer;
}

bool unit_object::UseItem(int index, event_arg argument) {
  world *host = Host();
  if (!host || index < 0 || std::size_t(index) >= Items.Size()) return false;
  object_type *type = host->FindType(Items[std::size_t(index)].TypeID);
  if (!type) return false;
  item_cursor cursor{index, false, Cursors};
  Cursors = &cursor;
  int answer = type->SendEvent(*host, EventArg(&Items[std::size_t(index)]), EV_Use, argument, EventArg(type));
  Cursors = cursor.Outer;
  // Uses the cursor's index, not the one passed in, because the handler may have removed earlier
  // items. When it removed this very item, nothing is left to erase.
  if (answer == 1 && !cursor.Gone) EraseItem(cursor.Index);
  return true;
}

// The limit is checked before the kind of the new item is known, so a unit with eight usable items
// can't pick up anything.
bool unit_object::TakeItem(world_object &item) {
  world *host = Host();
  if (!host || !item.Type) return false;
  int usable = 0;
  for (const carried_item &carried : Items)
    if (const object_type *type = host->FindType(carried.TypeID); type && IsUsableItem(type)) ++usable;
  if (usable >= UNIT_MaxUsableItems) return false;
  carried_item taken;
  taken.TypeID = item.Type->TypeID;
  // The type is noted and the list extended before the object leaves the map, so a failed push
  // leaves the item lying where it was.
  if (!Items.PushBack(taken)) return false;
  host->RemoveObject(item);
  item_use use;
  use.User = this;
  // The new item is the last one. Its handler may use it up at once, so true does not mean that
  // the unit still carries it.
  UseItem(int(Items.Size()) - 1, EventArg(&use));
  return true;
}

bool unit_object::DropItem(int index) {
  world *host = Host();
  if (!host || index < 0 || std::size_t(index) >= Items.Size()) return false;
  object_type *type = host->FindType(Items[std::size_t(index)].TypeID);
  if (!type) return false;
  host->SpawnObject(*type, X, Y, Z);
  // Goes through EraseItem because an item handler may be running on this unit when the drop
  // happens.
  EraseItem(index);
  return true;
}

// n counts down only on usable items, since the && tests that first: with usable items at 0, 2 and
// 5, n = 1 gives 2. A negative n finds nothing.
int unit_object::FindUsableItem(int n) const {
  world *host = Host();
  if (!host) return -1;
  for (std::size_t i = 0; i < Items.Size(); ++i)
    if (const object_type *type = host->FindType(Items[i].TypeID); type && IsUsableItem(type) && n-- == 0)
      return int(i);
  return -1;
}

// The mover is taken off the grid but not freed, so that Show can put the same one back.
bool unit_object::Hide() {
  Flags |= OF_Hidden;
  world *host = Host();
  return Mover && host && host->PathFinder->UnplaceMover(Mover);
}

void unit_object::Show() {
  Flags &= ~OF_Hidden;
  world *host = Host();
  if (!host) return;
  if (Mover) {
    int cx = X.ToInt(), cy = Y.ToInt();
    host->PointToCell(&cx, &cy);
    host->PathFinder->PlaceMover(Mover, cx, cy);
  }
  const rect2d area(X, Y, X + SizeX, Y + SizeY);
  host->UpdateMoveCosts(area);
  host->UpdateHeights(area);
}

int unit_object::GetSurface() {
  world *host = Host();
  if (!host) return 0;
  object_array<world_object> found;
  // The box starts one pixel below height zero, so that it reaches objects lying at zero itself.
  box3d box(X, Y, fixed::FromRaw(-256), X + SizeX, Y + SizeY, host->Bounds.z1);
  host->Grid.Query(box, found, 0, 0);
  if (found.Empty()) return 0;
  const object_type *first = found[0]->Type;
  return first && Class(first->Flags) == CLASS_Ground ? int(Surface(first->Flags)) : 9;
}

int unit_object::GetAmmoPercent() const {
  world *host = Host();
  const weapon_type *weapon = host ? As<weapon_type>(host->FindType(WeaponType)) : nullptr;
  if (!weapon || weapon->Magazine == 0) return 0;
  return int(int64_t(Ammo) * 100 / weapon->Magazine);
}

int unit_variant_object::Write(file_stream &f) const {
  return WriteI32(f, 1) && unit_object::Write(f) == RES_Ok ? RES_Ok : RES_Fail;
}

int unit_variant_object::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadVersion(f, version, {1}, "unit_variant_object::Read")) return r;
  return unit_object::Read(f) == RES_Ok ? RES_Ok : RES_Fail;
}

int unit_type::Work(event_arg subject, int event, event_arg a, event_arg b) {
  // Only these events concern the unit itself (the others carry records
  // or types as their subject).
  if (event == EV_Tick || event == EV_Hit || event == EV_Spawned || event == EV_Alert) {
    unit_object *unit = As<unit_object>(EventPointer<world_object>(subject));
    if (unit && unit->Type == this) {
      if (event == EV_Tick) unit->Tick();
      if (event == EV_Hit) unit->Hit(EventPointer<world_object>(a), b);
      if (event == EV_Spawned) unit->Spawned();
      if (event == EV_Alert)
        if (unit_object *attacked = As<unit_object>(EventPointer<world_object>(a)))
          unit->Alerted(*attacked, EventPointer<world_object>(b));
    }
  }
  return object_type::Work(subject, event, a, b);
}
