#include "world/vehicles/vehicle_object.h"

#include <bit>
#include <new>

#include "engine/audio/audio_system.h"
#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/result.h"
#include "engine/trig_tables.h"
#include "graphics/renderer.h"
#include "world/combat/combat_rules.h"
#include "world/grid/spatial_grid.h"
#include "world/objects/object_table.h"
#include "world/units/unit_control.h"
#include "world/world.h"

namespace {

// The class bytes of the infantry that can drive: subclasses 1 and 7.
constexpr uint32_t VEHICLE_DriverBytes[] = {CLASSBYTE_Variant, CLASSBYTE_Driver};
// The capabilities that only a driver gives a vehicle.
constexpr uint32_t VEHICLE_Driven = CAP_Move | CAP_Attack;

bool IsDriver(const unit_object &unit) {
  const uint32_t low = ClassByte(unit.Type->Flags);
  for (uint32_t b : VEHICLE_DriverBytes)
    if (low == b) return true;
  return false;
}

bool IsInfantry(const world_object &obj) {
  // A missing type counts as KIND_Base and so as no infantry. Vehicles fail here too, so one
  // vehicle cannot ride in another.
  const int32_t kind = obj.Type ? obj.Type->GetKind() : KIND_Base;
  return kind == KIND_Unit || kind == KIND_UnitVariant;
}

// The turret's step back toward straight ahead: by three steps the short
// way round, snapping to 0 within three.
uint8_t TurretBack(uint8_t turret) {
  if (turret == 0) return 0;
  // Without the snap a turret at 2 would step to 255 and back to 2 for ever. With it, 10 goes 7,
  // 4, 1, 0 and 250 goes 253, 0.
  if (turret <= VEHICLE_TurretReturn || turret >= 256 - VEHICLE_TurretReturn) return 0;
  return turret < 128 ? uint8_t(turret - VEHICLE_TurretReturn) : uint8_t(turret + VEHICLE_TurretReturn);
}

// a x b / 256 of a fixed offset and a table entry, in 64 bits.
int64_t Turned(fixed offset, int32_t entry) {
  // The product can pass 32 bits before the shift. An entry of 128 halves the offset, so 1000
  // becomes 500.
  return (int64_t(offset.Raw) * entry) >> 8;
}

} // namespace

vehicle_object::~vehicle_object() {
  StopEngineSound();
}

int vehicle_object::Init(object_type *type, fixed x, fixed y, fixed z, object_world *in) {
  if (!As<vehicle_type>(type)) {
    LogPrint(LOG_Error, "vehicle_object::Init : the type is not a vehicle type");
    return RES_Fail;
  }
  if (int r = unit_object::Init(type, x, y, z, in)) return r;
  Turret = 0;
  return RES_Ok;
}

int vehicle_object::Write(file_stream &f) const {
  if (!WriteI32(f, 2) || unit_object::Write(f) != RES_Ok || !WriteU32(&f, uint32_t(CrewIds.Size())))
    return RES_Fail;
  for (int32_t id : CrewIds)
    if (!WriteI32(f, id)) return RES_Fail;
  return FileWrite(&f, &Turret, 1) ? RES_Ok : RES_Fail;
}

int vehicle_object::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadVersion(f, version, {1, 2}, "vehicle_object::Read")) return r;
  if (unit_object::Read(f) != RES_Ok) return RES_Fail;
  if (!VehicleType()) {
    LogPrint(LOG_Error, "vehicle_object::Read : vehicle %d has no vehicle type", ID);
    return RES_Fail;
  }
  int32_t dropped;
  if (version == 1 && !ReadI32(f, dropped)) return RES_Fail;
  uint32_t n;
  if (!ReadU32(&f, n)) return RES_Fail;
  if (n > VEHICLE_MaxCrew || n > FileSize(&f) / 4) {
    LogPrint(LOG_Error, "vehicle_object::Read : %u crew ids cannot be in the record", n);
    return RES_Fail;
  }
  array<int32_t> crew;
  crew.Reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    int32_t id;
    if (!ReadI32(f, id)) return RES_Fail;
    if (!crew.PushBack(id)) return RES_NoMemory;
  }
  uint8_t turret = 0;
  if (version == 2 && !FileRead(&f, &turret, 1)) return RES_Fail;
  CrewIds = crew;
  Turret = turret;
  return RES_Ok;
}

void vehicle_object::Draw(renderer &out, int screenX, int screenY) {
  if (!Type || (Flags & OF_Hidden)) return;
  unit_object::Draw(out, screenX, screenY);
  const vehicle_type *type = VehicleType();
  if (!type) return;
  const uint32_t subclass = Subclass(type->Flags);
  if (subclass == VEHICLE_Tank && Action.Current.Code != UA_DieStanding) {
    if (const anim_record *turret = type->FindAnimRecord(UA_Turret)) {
      int32_t d = 1;
      if (turret->GetKind() == ANIM_Directional) d = static_cast<const dir_anim_record *>(turret)->Directions;
      // A count of directions outside a turn would divide by nothing.
      if (d < 1 || d > ANIM_MaxDirections) d = 1;
      const int32_t facing = (Turret + 128 / d + Facing - 32) & 255;
      if (sprite *image = Type->FrameSprite(turret->FirstFrame + facing / (256 / d)))
        out.DrawSprite(image, screenX - Type->HotX, screenY - Type->HotY, 0, nullptr, false);
    }
  }
  if (subclass == VEHICLE_Mount && !CrewIds.Empty()) {
    // Only a crew member: a stale id may name anything, which would be
    // left hidden.
    unit_object *rider = CrewMember(0);
    if (!rider) return;
    // The world's isometric projection of the rider's offset.
    const float k = std::bit_cast<float>(0x3B5DF3B6u); // 0.0033867187
    const int64_t dx = int64_t(rider->X.Raw) - X.Raw, dy = int64_t(rider->Y.Raw) - Y.Raw;
    const int sx = screenX + int(float(dx - dy) * k);
    const int sy = screenY + int(((dx + dy) >> 1) / 256);
    rider->Flags &= ~OF_Hidden;
    rider->Draw(out, sx, sy);
    rider->Flags |= OF_Hidden;
  }
}

int32_t vehicle_object::FindRandomSeat(uint32_t mask) const {
  const vehicle_type *type = VehicleType();
  return type ? ::FindRandomSeat(type->Seats, mask) : -1;
}

bool vehicle_object::HasRoom() const {
  const vehicle_type *type = VehicleType();
  // Compared as signed 64-bit numbers, so a negative Capacity means no room and not a huge
  // unsigned limit.
  return type && int64_t(CrewIds.Size()) < int64_t(type->Capacity);
}

bool vehicle_object::Carries(int32_t id) const {
  for (int32_t aboard : CrewIds)
    if (aboard == id) return true;
  return false;
}

bool vehicle_object::TakeAboard(const unit_object &unit) {
  // The side is not tested here. A unit that does not share the vehicle's Side by the next Tick is
  // dropped from the crew again.
  if (!HasRoom() || unit.World != World || !IsInfantry(unit) || unit.ID == 0 || Carries(unit.ID))
    return false;
  return CrewIds.PushBack(unit.ID);
}

bool vehicle_object::LetOff(int32_t id) {
  // Takes off the first match. TakeAboard refuses duplicates, but Read and SetCrew take a list as
  // it stands.
  for (std::size_t i = 0; i < CrewIds.Size(); ++i)
    if (CrewIds[i] == id) {
      CrewIds.Erase(CrewIds.begin() + i);
      return true;
    }
  return false;
}

unit_object *vehicle_object::CrewMember(std::size_t i) const {
  world *host = Host();
  if (!host || i >= CrewIds.Size()) return nullptr;
  world_object *obj = host->Objects.GetObject(CrewIds[i]);
  if (!obj || obj == this || !IsInfantry(*obj) || obj->Side != Side) return nullptr;
  return As<unit_object>(obj);
}

point2d vehicle_object::SeatPoint(const seat_record &seat) const {
  const uint8_t f = Facing;
  // X and Y mark a corner of the vehicle, so half its size is added to reach the centre before the
  // turned offsets.
  const int64_t x = int64_t(X.Raw) + (SizeX.Raw >> 1) + Turned(seat.OffsetX, CosineTable[f]) -
                    Turned(seat.OffsetY, SineTable[f]);
  const int64_t y = int64_t(Y.Raw) + (SizeY.Raw >> 1) + Turned(seat.OffsetX, SineTable[f]) +
                    Turned(seat.OffsetY, CosineTable[f]);
  return point2d(fixed::FromRaw(int32_t(x)), fixed::FromRaw(int32_t(y)));
}

void vehicle_object::Seat(unit_object &member, const seat_record &seat) {
  world *host = Host();
  if (!host) return;
  const point2d at = SeatPoint(seat);
  // Moved through the grid, not by writing X and Y, so that the area index follows. The member
  // keeps its own height.
  host->Grid.Move(member, at.x, at.y, member.Z);
  // The cast wraps the sum within a turn: 250 + 20 gives 14.
  member.Facing = uint8_t(Facing + seat.Facing);
}

void vehicle_object::Tick() {
  const vehicle_type *type = VehicleType();
  if (!type) return;
  Lying = 0;
  Abilities = type->Capabilities & ~VEHICLE_Driven;
  const bool wrecked = Control && Control->Dying();
  for (std::size_t i = 0; i < CrewIds.Size();) {
    unit_object *member = CrewMember(i);
    if (!member || IsDead(member)) {
      CrewIds.Erase(CrewIds.begin() + i);
      continue;
    }
    if (member->Control)
      if (const seat_record *seat = SeatAt(type->Seats, member->Control->SeatAboard(ID)))
        Seat(*member, *seat);
    if (IsDriver(*member)) Abilities |= type->Capabilities & VEHICLE_Driven;
    if (wrecked)
      ApplyDamage(member, nullptr, fixed::FromRaw(VEHICLE_WreckDamage), fixed::FromRaw(VEHICLE_WreckDamage),
                  fixed());
    ++i;
  }
  SubclassRules();
  TickItems();
  Action.Step(*this);
  if (Control) Control->UpdateOrders(*this);
  if (Control) Control->UpdateBehaviours(*this);
  CountTick();
}

void vehicle_object::SubclassRules() {
  switch (Subclass(Type->Flags)) {
  case VEHICLE_Car:
  case VEHICLE_Carrier:
  case VEHICLE_Tank:
    if (CrewIds.Empty() && Side != 0) {
      Side = 0;
      if (Control) Control->SetIdle(*this);
    }
    if (!(Abilities & CAP_Move) && Control && !Control->Idling()) Control->SetIdle(*this);
    if (Action.Current.Code == UA_Walk) Turret = TurretBack(Turret);
    break;
  case VEHICLE_Mount:
    if (CrewIds.Empty()) Side = 0;
    break;
  default:
    break;
  }
}

void vehicle_object::RunEngineSound(float vx, float vy) {
  // The channel held so far is passed in and replaced by the one returned, so repeated calls carry
  // on with one loop.
  EngineChannel = PlayLoopSound(SOUND_CategoryEngine, EngineChannel, vx, vy, 0.0f);
}

void vehicle_object::StopEngineSound() {
  if (EngineChannel >= 0 && World)
    if (audio_system *audio = World->Audio()) audio->StopChannel(EngineChannel);
  // Forgotten even when there was no world or audio to stop it, so a second call does nothing.
  EngineChannel = -1;
}
