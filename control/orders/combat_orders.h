#pragma once
// The orders that do not move a unit along a path: firing (order_attack,
// order_attack2), standing still (order_wait, order_idle), dying
// (order_die), healing and repairing (order_treat, order_repair), looking
// through binoculars (order_spy_glass), laying and clearing mines
// (order_lay_mine, order_clear_mine). Each turns into unit actions and
// leaves the work itself (the shot, the heal, the animation) to them.
//
// Records (after the kind code in the slot record; each i32 version 1):
//   order_attack      version, base part, State, TargetID, TargetSide, Weapon
//   order_attack2     version, base part, TargetID, TargetSide
//   order_wait        version, base part, State, Ticks
//   order_die         version, base part, State
//   order_idle        version, base part
//   order_treat,
//   order_repair      version, base part, TargetID, Side
//   order_spy_glass   version, base part, Point x, Point y, Look
//   order_lay_mine    version, base part, State, Point x, Point y, Delay
//   order_clear_mine  version, base part, State, MineID, Delay
#include "control/orders/order.h"
#include "engine/fixed.h"

// Which weapon order_attack fires.
enum : int32_t {
  ATTACK_Primary = 1, // the unit's WeaponType
  ATTACK_Second = 2,  // the second weapon of the unit's type
};

// The states of order_attack.
enum : int32_t {
  AIM_First = 1,  // before the first tick: the first shot waits one shot delay
  AIM_Firing = 2, // after it
};

// The states of order_wait.
enum : int32_t {
  WAIT_First = 1,   // before the first tick, which only starts the wait
  WAIT_Waiting = 2, // standing, Ticks counting down
};

// The states of order_die.
enum : int32_t {
  DIE_Dying = 1,          // the dying action starts or runs
  DIE_DoneAtCycleEnd = 2, // found ended with its cycle exactly complete
  DIE_Done = 3,           // found ended at any other point
};

// The states of order_lay_mine and order_clear_mine.
enum : int32_t {
  MINING_Start = 1, // facing the place; the mining action is set going
  MINING_Delay = 2, // the delay counts down while the action runs
};

class order_attack : public order_kind<order_attack, ORDER_Attack> {
public:
  // Fires the weapon at the target whenever the cooldown allows (a turret
  // vehicle first brings its turret onto it); finished when the target is
  // dead or out of range, the weapon missing or the ammunition gone.
  bool Execute(unit_object &unit) override;
  int Write(file_stream &f) const override;
  int Read(file_stream &f) override;

  int32_t State = 0; // AIM_
  int32_t TargetID = 0;
  int32_t TargetSide = 0;
  int32_t Weapon = ATTACK_Primary;
};

class order_attack2 : public order_kind<order_attack2, ORDER_Attack2> {
public:
  // Throws the second weapon at the target whenever its cooldown allows;
  // finished when the target is dead, hidden or out of range, or the
  // weapon missing.
  bool Execute(unit_object &unit) override;
  int Write(file_stream &f) const override;
  int Read(file_stream &f) override;

  int32_t TargetID = 0;
  int32_t TargetSide = 0;
};

class order_wait : public order_kind<order_wait, ORDER_Wait> {
public:
  order_wait() { Priority = ORDER_PriorityWait; }

  // Stands for Ticks ticks after the first.
  bool Execute(unit_object &unit) override;
  int Write(file_stream &f) const override;
  int Read(file_stream &f) override;

  int32_t State = 0; // WAIT_
  int32_t Ticks = 0;
};

class order_die : public order_kind<order_die, ORDER_Die> {
public:
  order_die() {
    Priority = ORDER_PriorityDie;
    State = DIE_Dying;
  }

  // Starts the dying action; never finishes.
  bool Execute(unit_object &unit) override;
  int Write(file_stream &f) const override;
  int Read(file_stream &f) override;

  int32_t State = 0; // DIE_
};

class order_idle : public order_kind<order_idle, ORDER_Idle> {
public:
  // Keeps the unit standing or lying, now and then with a fidget; never
  // finishes.
  bool Execute(unit_object &unit) override;
  int Write(file_stream &f) const override;
  int Read(file_stream &f) override;
};

class order_treat : public order_kind<order_treat, ORDER_Treat> {
public:
  // Treats the target while it is a shown, live unit of the order's side
  // below full health.
  bool Execute(unit_object &unit) override;
  int Write(file_stream &f) const override;
  int Read(file_stream &f) override;

  int32_t TargetID = 0;
  int32_t Side = 0;
};

class order_repair : public order_kind<order_repair, ORDER_Repair, order_treat> {
public:
  // As treating, with the repair action.
  bool Execute(unit_object &unit) override;
};

class order_spy_glass : public order_kind<order_spy_glass, ORDER_SpyGlass> {
public:
  order_spy_glass() { Look = 1; }

  // Looks toward the point; never finishes.
  bool Execute(unit_object &unit) override;
  int Write(file_stream &f) const override;
  int Read(file_stream &f) override;

  int32_t Look = 0;
  point2d Point;
};

class order_lay_mine : public order_kind<order_lay_mine, ORDER_LayMine> {
public:
  order_lay_mine() = default;
  explicit order_lay_mine(point2d point) {
    Point = point;
    State = MINING_Start;
  }

  // Lays a mine of the unit type's mine at the point after the type's
  // delay; finished without a mine when the unit has no ammunition or the
  // type names no mine.
  bool Execute(unit_object &unit) override;
  int Write(file_stream &f) const override;
  int Read(file_stream &f) override;

  int32_t State = 0; // MINING_
  point2d Point;
  int32_t Delay = 0;
};

class order_clear_mine : public order_kind<order_clear_mine, ORDER_ClearMine> {
public:
  // Takes the mine out of the world after the type's delay; finished when
  // the mine is gone or the unit has no ammunition.
  bool Execute(unit_object &unit) override;
  int Write(file_stream &f) const override;
  int Read(file_stream &f) override;

  int32_t State = 0; // MINING_
  int32_t MineID = 0;
  int32_t Delay = 0;
};
