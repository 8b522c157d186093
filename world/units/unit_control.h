#pragma once
// The part of a unit that unit control provides: its order slot and its
// behaviour list. The world holds it in every unit and calls it from the
// unit's tick and its reactions; control implements it (a unit's
// behaviours decide what a hit or an ally's alarm means to it).
//
// Record: the order slot's record followed by the behaviour list's, as
// they stand in the unit record.
#include <cstdint>
#include <memory>

class unit_object;
class world_object;
struct file_stream;

// The seat index of a unit that rides in no seat.
constexpr int32_t UNIT_NoSeat = -1;

class unit_control {
public:
  virtual ~unit_control() = default;

  // A deep copy; null without memory.
  virtual std::unique_ptr<unit_control> Clone() const = 0;
  // RES_Ok, or RES_Fail at the first failing write.
  virtual int Write(file_stream &f) const = 0;
  // RES_Ok; RES_Version for a version it does not read; RES_Fail for a short or
  // spoiled record.
  virtual int Read(file_stream &f) = 0;

  // The first behaviour of a new unit.
  virtual void Start(unit_object &unit) = 0;
  // The tick's order step (regeneration, death, the wounded lie-down, then
  // the order) and, after it, the behaviour step.
  virtual void UpdateOrders(unit_object &unit) = 0;
  virtual void UpdateBehaviours(unit_object &unit) = 0;
  // The unit (not a vehicle) was hit by an infantry unit; it alerts its
  // allies where its behaviour says so.
  virtual void Attacked(unit_object &unit, unit_object &attacker) = 0;
  // An ally near the unit was attacked by attacker (null when that is gone).
  virtual void AllyAttacked(unit_object &unit, unit_object &ally, world_object *attacker) = 0;

  // The kind code of the current order (0 when there is none).
  virtual int32_t OrderKind() const = 0;

  // What a vehicle asks of the control parts of its own and of its crew.
  // Whether the current order is the unit's dying.
  virtual bool Dying() const { return false; }
  // Whether the current order is idling.
  virtual bool Idling() const { return false; }
  // Gives the unit a new idle order of ordinary priority.
  virtual void SetIdle(unit_object &) {}
  // The seat that the unit's running behaviour holds aboard the vehicle
  // of the id (a passenger's); UNIT_NoSeat when it holds none there.
  virtual int32_t SeatAboard(int32_t) const { return UNIT_NoSeat; }
};

// Makes the control part of new units; the world holds one, given to it
// by whoever makes the world.
class unit_control_maker {
public:
  virtual ~unit_control_maker() = default;
  // Null without memory.
  virtual std::unique_ptr<unit_control> Make() = 0;
};
