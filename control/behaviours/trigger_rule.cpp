#include "control/behaviours/trigger_rule.h"

#include <climits>
#include <vector>

#include "control/behaviours/behaviour_list.h"
#include "control/behaviours/behaviour_unit.h"
#include "control/behaviours/mission_front.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/sound_list.h"
#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/result.h"
#include "platform/sound_library.h"
#include "world/buildings/building_object.h"
#include "world/units/unit_object.h"
#include "world/vehicles/vehicle_object.h"
#include "world/world.h"

world_object *NamedObject(behaviour_unit &unit, int32_t id) {
  if (id == 0) return &unit.Object();
  world *w = unit.World();
  return w ? w->Objects.GetObject(id) : nullptr;
}

bool CountDown(int32_t &counter, int32_t reload) {
  const int32_t was = counter;
  // Counted in 64 bits: the smallest int stays where it is.
  const int64_t next = int64_t(was) - 1;
  counter = next < INT32_MIN ? INT32_MIN : int32_t(next);
  if (was != 0) return false;
  counter = reload;
  return true;
}

namespace {

// Erases the unit's running behaviour and up to extra more below it, then
// appends a behaviour of the running one's kind that ends at its first
// step, so that the step that ran the action erases it rather than
// anything below.
void DropBehaviours(behaviour_unit &unit, int32_t id, int32_t extra) {
  behaviour_unit *target = unit.FindUnit(id);
  if (!target) return;
  behaviour_list &list = target->Behaviours();
  if (list.Empty()) return;
  const int32_t kind = list.Running()->GetKind();
  list.EraseLast();
  for (int32_t i = 0; i < extra && !list.Empty(); ++i)
    list.EraseLast();
  std::unique_ptr<behaviour> placeholder = CreateBehaviour(kind);
  if (!placeholder) return;
  trigger_rule end;
  end.Kind = TEST_Countdown;
  trigger_action stop;
  stop.Kind = ACT_End;
  end.Actions.push_back(stop);
  placeholder->Rules.push_back(std::move(end));
  list.Append(std::move(placeholder));
}

// The move costs over the object's box, widened by margin on each side.
void UpdateCostsAround(world &w, const world_object &obj, fixed margin) {
  w.UpdateMoveCosts(
      rect2d(obj.X - margin, obj.Y - margin, obj.X + obj.SizeX + margin, obj.Y + obj.SizeY + margin));
}

// Hides or shows the object: its flag only (a unit's mover stays where it
// is), then the move costs around it.
void SetHidden(behaviour_unit &unit, int32_t id, bool hidden) {
  world_object *obj = NamedObject(unit, id);
  if (!obj) return;
  if (hidden)
    obj->Flags |= OF_Hidden;
  else
    obj->Flags &= ~uint32_t(OF_Hidden);
  if (world *w = unit.World()) UpdateCostsAround(*w, *obj, fixed(16));
}

void Reveal(behaviour_unit &unit, const int32_t *p) {
  world *w = unit.World();
  fog_map *fog = w ? w->Sides.FindSide(p[3]) : nullptr;
  // Whole pixels, and a radius in fog cells of 16 px.
  if (fog) fog->Reveal(p[0] / 256, p[1] / 256, p[2] / 4096);
}

void Remove(behaviour_unit &unit, int32_t id) {
  world_object *obj = NamedObject(unit, id);
  world *w = unit.World();
  if (!obj || !w) return;
  const rect2d box(obj->X, obj->Y, obj->X + obj->SizeX, obj->Y + obj->SizeY);
  w->RemoveObject(*obj);
  w->UpdateMoveCosts(box);
}

void Spawn(behaviour_unit &unit, const int32_t *p) {
  world *w = unit.World();
  object_type *type = w ? w->Types.GetType(p[0]) : nullptr;
  if (!type) return;
  world_object *obj = w->SpawnObject(*type, fixed::FromRaw(p[1]), fixed::FromRaw(p[2]), fixed::FromRaw(p[3]));
  if (!obj) return;
  obj->Side = p[7];
  UpdateCostsAround(*w, *obj, fixed(0));
}

// The unit an item action gives to or takes from, when the item type is
// one of the level's; null otherwise.
unit_object *ItemHolder(behaviour_unit &unit, int32_t id, int32_t typeId) {
  world *w = unit.World();
  if (typeId == 0 || !w || !w->Types.GetType(typeId)) return nullptr;
  return As<unit_object>(NamedObject(unit, id));
}

// Gives the unit an item of the type (there is no limit on their number),
// or takes the first it carries away. Behaviours run after the unit's
// item handlers, so no handler walks the list meanwhile.
void GiveItem(behaviour_unit &unit, int32_t id, int32_t typeId) {
  if (unit_object *u = ItemHolder(unit, id, typeId)) u->Items.PushBack(carried_item{typeId, {}});
}

void TakeItem(behaviour_unit &unit, int32_t id, int32_t typeId) {
  unit_object *u = ItemHolder(unit, id, typeId);
  if (!u) return;
  for (carried_item &item : u->Items)
    if (item.TypeID == typeId) {
      u->Items.Erase(&item);
      return;
    }
}

// A level sound of the streamed category becomes the level's ambient
// track; any other plays once at the unit.
void PlaySound(behaviour_unit &unit, int32_t id) {
  world *w = unit.World();
  sound_record *record = w ? w->Sounds()->Find(id) : nullptr;
  if (!record) return;
  if (record->Category == AUDIO_StreamedCategory) {
    w->PlayAmbient(*record);
    return;
  }
  const world_object &at = unit.Object();
  if (audio_system *audio = w->Audio())
    audio->Play3D(record, at.X, at.Y, at.Z, platform::SOUND_GroupEffects, false);
}

// Makes the first count entries of a vehicle's crew get out (all of them
// for a negative count): those that ride as passengers; the others, and
// ids that name no crew member any more, are passed over but count.
// Lets the first count riders of a vehicle, or occupants of a building, out
// (all of them for a negative count): each whose running behaviour is the
// passenger (or the garrison) is set to leave; the others, and ids that
// name no rider any more, are passed over but counted.
void Unload(behaviour_unit &unit, int32_t id, int32_t count) {
  world_object *named = NamedObject(unit, id);
  std::vector<unit_object *> members;
  int32_t kind, leaving;
  if (vehicle_object *vehicle = As<vehicle_object>(named)) {
    for (std::size_t i = 0; i < vehicle->Crew().Size(); ++i)
      members.push_back(vehicle->CrewMember(i));
    kind = BEHAVIOUR_Passenger;
    leaving = PASSENGER_Leaving;
  } else if (building_object *building = As<building_object>(named)) {
    for (int32_t occupant : building->Occupants)
      members.push_back(building->ResolveOccupant(occupant));
    kind = BEHAVIOUR_Garrison;
    leaving = GARRISON_Leaving;
  } else {
    return;
  }
  for (std::size_t i = 0; i < members.size() && int64_t(i) != int64_t(count); ++i) {
    behaviour_unit *rider = members[i] ? unit.FindUnit(members[i]->ID) : nullptr;
    behaviour *running = rider ? rider->Behaviours().Running() : nullptr;
    if (running && running->GetKind() == kind) running->State = leaving;
  }
}

} // namespace

bool trigger_action::Run(behaviour_unit &unit) const {
  switch (Kind) {
  case ACT_End:
    return false;
  case ACT_Victory:
    if (mission_front *front = unit.Front()) {
      front->SetRunState(RUN_Won);
      front->SetNextLevel(Text());
    }
    return true;
  case ACT_Defeat:
    if (mission_front *front = unit.Front()) front->SetRunState(RUN_Lost);
    return true;
  case ACT_Message:
    if (mission_front *front = unit.Front()) front->ShowMessage(Params[0]);
    return true;
  case ACT_Camera:
    if (mission_front *front = unit.Front())
      front->MoveCamera(fixed::FromRaw(Params[0]), fixed::FromRaw(Params[1]));
    return true;
  case ACT_Reveal:
    Reveal(unit, Params);
    return true;
  case ACT_Hide:
  case ACT_Show:
    SetHidden(unit, Params[0], Kind == ACT_Hide);
    return true;
  case ACT_SetSide:
    if (world_object *obj = NamedObject(unit, Params[0])) obj->Side = Params[1];
    return true;
  case ACT_Kill:
    // A unit's order slot starts its death at its next update.
    if (unit_object *u = As<unit_object>(NamedObject(unit, Params[0]))) u->Health = 0;
    return true;
  case ACT_Remove:
    Remove(unit, Params[0]);
    return true;
  case ACT_Spawn:
    Spawn(unit, Params);
    return true;
  case ACT_Sound:
    PlaySound(unit, Params[0]);
    return true;
  case ACT_GiveItem:
    GiveItem(unit, Params[0], Params[1]);
    return true;
  case ACT_TakeItem:
    TakeItem(unit, Params[0], Params[1]);
    return true;
  case ACT_DropBehaviours:
    DropBehaviours(unit, Params[0], Params[1]);
    return true;
  case ACT_Unload:
    Unload(unit, Params[0], Params[1]);
    return true;
  default:
    return true;
  }
}

std::string trigger_action::Text() const {
  std::string text;
  for (int i = 0; i < TRIGGER_TextBytes; ++i) {
    char c = char(uint32_t(Params[i / 4]) >> (8 * (i % 4)));
    if (!c) break;
    text.push_back(c);
  }
  return text;
}

void trigger_action::SetText(const std::string &text) {
  for (int32_t &p : Params)
    p = 0;
  for (std::size_t i = 0; i < text.size() && i + 1 < std::size_t(TRIGGER_TextBytes); ++i)
    Params[i / 4] = int32_t(uint32_t(Params[i / 4]) | uint32_t(uint8_t(text[i])) << (8 * (i % 4)));
}

int trigger_action::Write(file_stream &f) const {
  if (!WriteI32(&f, 1) || !WriteI32(&f, Kind)) return RES_Fail;
  for (int32_t p : Params)
    if (!WriteI32(&f, p)) return RES_Fail;
  return RES_Ok;
}

int trigger_action::Read(file_stream &f) {
  int32_t version;
  if (!ReadI32(&f, version)) return RES_Fail;
  if (version != 1) {
    LogPrint(LOG_Error, "trigger_action::Read : unsupported record version %d", version);
    return RES_Version;
  }
  trigger_action read;
  if (!ReadI32(&f, read.Kind)) return RES_Fail;
  for (int32_t &p : read.Params)
    if (!ReadI32(&f, p)) return RES_Fail;
  *this = read;
  return RES_Ok;
}

int trigger_rule::Write(file_stream &f) const {
  if (!WriteI32(&f, 2) || !WriteI32(&f, int32_t(Actions.size()))) return RES_Fail;
  for (const trigger_action &a : Actions)
    if (a.Write(f) != RES_Ok) return RES_Fail;
  if (!WriteI32(&f, Kind)) return RES_Fail;
  for (int32_t p : Params)
    if (!WriteI32(&f, p)) return RES_Fail;
  return FileWrite(&f, &Negate, 1) ? RES_Ok : RES_Fail;
}

int trigger_rule::Read(file_stream &f) {
  int32_t version, count;
  if (!ReadI32(&f, version)) return RES_Fail;
  if (version != 1 && version != 2) {
    LogPrint(LOG_Error, "trigger_rule::Read : unsupported record version %d", version);
    return RES_Version;
  }
  if (!ReadI32(&f, count)) return RES_Fail;
  trigger_rule read;
  // The actions grow as records arrive, so a spoiled count allocates
  // nothing.
  for (int32_t i = 0; i < count; ++i) {
    trigger_action a;
    if (a.Read(f) != RES_Ok) return RES_Fail;
    read.Actions.push_back(a);
  }
  if (!ReadI32(&f, read.Kind)) return RES_Fail;
  for (int32_t &p : read.Params)
    if (!ReadI32(&f, p)) return RES_Fail;
  if (version == 2 && !FileRead(&f, &read.Negate, 1)) return RES_Fail;
  *this = std::move(read);
  return RES_Ok;
}
