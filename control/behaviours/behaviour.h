#pragma once
// A behaviour is a unit's task as its AI sees it: guard, attack, walk a
// route, sit in a building. It never moves the unit itself; each world step
// the running behaviour looks at the world and gives the unit orders. Every
// behaviour also owns an ordered list of trigger rules, the mission logic of
// the level, evaluated by RunRules.
//
// Records (little-endian 32-bit words): i32 the kind's own version, the
// base record (i32 version 1, i32 rule count, the rules), then the kind's
// fields. The versions each kind reads are listed with its class.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <vector>

#include "control/behaviours/trigger_rule.h"
#include "engine/class_family.h"
#include "engine/files/record_io.h"
#include "engine/fixed.h"
#include "engine/result.h"

class behaviour_unit;

// The kind codes that GetKind answers and CreateBehaviour takes.
enum : int32_t {
  BEHAVIOUR_Guard = 1,
  BEHAVIOUR_Attack = 2,
  BEHAVIOUR_Move = 3,
  BEHAVIOUR_Roam = 4,
  BEHAVIOUR_Sentry = 5,
  BEHAVIOUR_Hide = 6,
  BEHAVIOUR_PickUp = 7,
  BEHAVIOUR_Trigger = 8,
  BEHAVIOUR_Treat = 9,
  BEHAVIOUR_EnterBuilding = 10,
  BEHAVIOUR_Garrison = 11,
  BEHAVIOUR_Shuttle = 12,
  BEHAVIOUR_LayMine = 13,
  BEHAVIOUR_Board = 14,
  BEHAVIOUR_Passenger = 15,
  BEHAVIOUR_ClearMines = 16,
  BEHAVIOUR_Attack2 = 17,
  BEHAVIOUR_Patrol = 18,
  BEHAVIOUR_Repair = 19,
  BEHAVIOUR_LastKind = BEHAVIOUR_Repair,
};

// A seat or entrance index that names none.
constexpr int32_t BEHAVIOUR_NoSeat = -1;

class behaviour {
public:
  behaviour() = default;
  virtual ~behaviour() = default;

  virtual int32_t GetKind() const = 0;
  // RES_Ok, or RES_Fail at the first failing write.
  virtual int Write(file_stream &f) const = 0;
  // Reads the kind's record into this behaviour, its rules replaced: RES_Ok;
  // RES_Version for an own version the kind does not read; RES_Fail for a short
  // record or a failing base record (a wrong base version included).
  virtual int Read(file_stream &f) = 0;
  // A new behaviour of the same kind with every field and every rule
  // copied; null without memory.
  virtual std::unique_ptr<behaviour> Clone() const = 0;
  // One world step for the unit that owns the behaviour: true when it is
  // done (its list erases it). This one evaluates the rules and is done
  // when they end the behaviour; the kinds that give orders add theirs.
  virtual bool Update(behaviour_unit &unit);

  // Evaluates the rules for the unit: false when an action ended the
  // behaviour. Rules without actions are preconditions: one that fails
  // passes over the preconditions after it and the first rule with
  // actions, none of them evaluated. Evaluation stops as soon as an action
  // ends the behaviour or the behaviour is dropped from its list.
  bool RunRules(behaviour_unit &unit);

  // Whether the list has dropped this behaviour while it ran; the list
  // deletes it once its step has returned.
  bool Dropped() const { return IsDropped; }

  std::vector<trigger_rule> Rules;
  int32_t State = 0;

protected:
  behaviour(const behaviour &) = default;
  behaviour &operator=(const behaviour &) = delete;

  // A kind's record: its version word, the base record, its fields (a
  // field list of the record kit).
  template <typename... T>
  int WriteRecord(file_stream &f, int32_t version, const record_fields<T...> &fields) const {
    return WriteHead(f, version) == RES_Ok && WriteFields(f, fields) ? RES_Ok : RES_Fail;
  }
  // A kind's version word and the base record: RES_Ok, or RES_Fail at the first
  // failing write.
  int WriteHead(file_stream &f, int32_t version) const;
  // A kind's version word (one of those accepted) and the base record: RES_Ok;
  // RES_Version for another version; RES_Fail for a short record or a failing
  // base.
  int ReadHead(file_stream &f, std::initializer_list<int32_t> accepted, int32_t &version);
  // The kind's fields: RES_Ok, or RES_Fail for a short record.
  template <typename... T> static int ReadFields(file_stream &f, record_fields<T...> &&fields) {
    return ::ReadFields(f, std::move(fields)) ? RES_Ok : RES_Fail;
  }

private:
  friend class behaviour_list;
  // A copy is in no list, so dropped from none.
  not_copied<bool> IsDropped;
};

// What every kind answers for its class: its kind code and its clone.
template <typename Self, int32_t Kind> using behaviour_kind = family_kind<Self, Kind, behaviour>;

// The kinds whose step is their rules and their target: guard, attack,
// pick up, treat, attack with the second weapon, repair. Record: version 1
// (a guard also reads 3, the same layout), the base, State, Target.
template <typename Self, int32_t Kind> class behaviour_target : public behaviour_kind<Self, Kind> {
public:
  int Write(file_stream &f) const override;
  int Read(file_stream &f) override;
  int32_t Target = 0;
};

// The states of a guard.
enum : int32_t {
  GUARD_Idle = 0,     // gives the idle order
  GUARD_Watching = 1, // searches for enemies every 32nd tick
  GUARD_Engaging = 2, // fires at Target while it is worth it and in reach
};

// The states of an attack.
enum : int32_t {
  HUNT_Approach = 0, // gives the order to walk to the target
  HUNT_Closing = 1,  // walks until the target is in reach
  HUNT_Firing = 2,   // fires until the fire order has finished
};

// The states of a roam and a sentry.
enum : int32_t {
  FIGHT_Start = 0,    // takes the unit's place as its home
  FIGHT_Watching = 1, // searches every 32nd tick; wanders or walks home
  FIGHT_Chasing = 2,  // walks after Target
  FIGHT_Firing = 3,   // fires at Target
};

// In the steps below, an object is in reach of a unit when it lies within
// the range of the unit's weapon (ObjectDistance) and in its line of
// sight; the enemy search (every 32nd tick of the unit) finds the hostile
// units, vehicles and buildings within the unit's sight range and field of
// view.

// Stands and fires at the first enemy its search finds, for as long as the
// enemy is worth attacking and in reach; then searches again. A dead
// unit's guard waits (not done); a unit without its weapon type gives no
// orders. Ends only by its rules.
class behaviour_guard : public behaviour_target<behaviour_guard, BEHAVIOUR_Guard> {
public:
  bool Update(behaviour_unit &unit) override;
};
// Walks to object Target until it is in reach, fires, and is done when
// the fire order has finished with the target in reach; also done when the
// unit is dead, the target no longer worth attacking (gone, dead, a
// vehicle without crew, a building without occupants) or the unit's
// weapon type missing. attack fires the unit's weapon, attack2 its type's
// second weapon.
class behaviour_attack : public behaviour_target<behaviour_attack, BEHAVIOUR_Attack> {
public:
  bool Update(behaviour_unit &unit) override;
};
// Walks to the item Target and takes it. Done when the rules end it, the
// unit is dead, the item is gone (or no item), or once the unit stood
// within 32 px of it and took it (or could carry no more).
class behaviour_pick_up : public behaviour_target<behaviour_pick_up, BEHAVIOUR_PickUp> {
public:
  bool Update(behaviour_unit &unit) override;
};
// Walks up to the unit Target and treats it from within the type's treat
// reach, walking closer again whenever the patient moves off. Done when the
// rules end it, the unit is dead, or the patient is dead, gone, no unit or
// at full health; the patient's side is not asked (the treat order keeps
// the side the patient had when it was given).
class behaviour_treat : public behaviour_target<behaviour_treat, BEHAVIOUR_Treat> {
public:
  bool Update(behaviour_unit &unit) override;
};
class behaviour_attack2 : public behaviour_target<behaviour_attack2, BEHAVIOUR_Attack2> {
public:
  bool Update(behaviour_unit &unit) override;
};
// As treating, with the repair order: soldiers and vehicles alike.
class behaviour_repair : public behaviour_target<behaviour_repair, BEHAVIOUR_Repair> {
public:
  bool Update(behaviour_unit &unit) override;
};

// Walks to a point. Record: version 1, the base, State, Point.x, Point.y.
class behaviour_move : public behaviour_kind<behaviour_move, BEHAVIOUR_Move> {
public:
  behaviour_move() = default;
  behaviour_move(fixed x, fixed y) : Point(x, y) {}
  int Write(file_stream &f) const override;
  int Read(file_stream &f) override;
  // Done when the rules end it, the unit is dead, its centre is within
  // 32 px of the point on both axes, or the move order it gave is gone.
  bool Update(behaviour_unit &unit) override;
  point2d Point;
};

// Lays a mine at a point: walks until the point lies within the type's
// mine reach, then gives the lay order. Done when the rules end it, the
// unit is dead or has no ammunition, or the lay order has ended. Record as
// the move's.
class behaviour_lay_mine : public behaviour_kind<behaviour_lay_mine, BEHAVIOUR_LayMine> {
public:
  int Write(file_stream &f) const override;
  int Read(file_stream &f) override;
  bool Update(behaviour_unit &unit) override;
  point2d Point;
};

// Wanders about its home (where the unit stood at its first step) and
// fights: the nearest enemy found is fired at in reach, else chased unless
// it is farther than Radius from home (Chebyshev distance of its centre);
// a chase that takes the unit itself farther than Radius from home stops.
// With no enemy in sight it walks, one search in four, to a random point
// within Radius of home. Radius 0 sets no limit (and walks lead home). A
// unit without its weapon type waits. Ends by its rules or the unit's
// death.
// Record: version 2, the base, State, Home.x, Home.y, Radius, Target;
// version 1 has no Target.
class behaviour_roam : public behaviour_kind<behaviour_roam, BEHAVIOUR_Roam> {
public:
  int Write(file_stream &f) const override;
  int Read(file_stream &f) override;
  bool Update(behaviour_unit &unit) override;
  int32_t Target = 0;
  point2d Home;
  int32_t Radius = 200; // whole pixels
};

// Keeps its home (where the unit stood at its first step): fires at the
// nearest enemy found when it is in reach, else chases it without limit;
// with no enemy in sight and farther than 32 px from home it walks back,
// one search in four. Ends by its rules, the unit's death or a missing
// weapon type.
// Record: version 2, the base, State, Target, Home.x, Home.y; version 1
// has one more word after them, dropped.
class behaviour_sentry : public behaviour_kind<behaviour_sentry, BEHAVIOUR_Sentry> {
public:
  int Write(file_stream &f) const override;
  int Read(file_stream &f) override;
  bool Update(behaviour_unit &unit) override;
  int32_t Target = 0;
  point2d Home;
};

// Keeps its unit hidden until its rules end it. Record: version 1, the
// base, State.
class behaviour_hide : public behaviour_kind<behaviour_hide, BEHAVIOUR_Hide> {
public:
  int Write(file_stream &f) const override;
  int Read(file_stream &f) override;
  // Idles and hides the unit at its first step; when the rules end it,
  // the unit is shown again (a command indicator stays hidden) and may
  // give a sound. A dead unit's hide does nothing.
  bool Update(behaviour_unit &unit) override;
};

// Evaluates its rules and nothing else; its fields are kept and saved.
// Record: version 1, the base, State, Target, Home.x, Home.y, Radius,
// Spare.
class behaviour_trigger : public behaviour_kind<behaviour_trigger, BEHAVIOUR_Trigger> {
public:
  int Write(file_stream &f) const override;
  int Read(file_stream &f) override;
  bool Update(behaviour_unit &unit) override;
  int32_t Target = 0;
  point2d Home;
  int32_t Radius = 200;
  int32_t Spare = 0;
};

// Walks into a building (enter) or a vehicle (board) through an entrance.
// Record: version 1, the base, State, Target, Entrance.
template <typename Self, int32_t Kind> class behaviour_entry : public behaviour_kind<Self, Kind> {
public:
  int Write(file_stream &f) const override;
  int Read(file_stream &f) override;
  int32_t Target = 0;
  int32_t Entrance = BEHAVIOUR_NoSeat;
};
// Walks to a door of the building Target and hands over to a garrison
// there; a building that another side holds is attacked first (the enter
// resumes when the attack ends). Done when its rules end it, the unit is
// dead, Target names no building, the building has no door or is full
// (the unit stays outside at the door).
class behaviour_enter_building : public behaviour_entry<behaviour_enter_building, BEHAVIOUR_EnterBuilding> {
public:
  bool Update(behaviour_unit &unit) override;
};
// Walks up to a vehicle (an enemy-held one is attacked first) and, near
// it, hands over to a passenger of it; done when the vehicle is gone or
// full.
class behaviour_board : public behaviour_entry<behaviour_board, BEHAVIOUR_Board> {
public:
  bool Update(behaviour_unit &unit) override;
};

// Sits in a building: taken in (refused when the building is full or
// another side holds it), it keeps the unit hidden inside, moves it between
// firing places every 128 ticks and fires from them at enemies in the
// place's arc, and lets it out through a free door when State is set to
// GARRISON_Leaving from outside. Its rules are never evaluated. Record: version
// 1, the base, State, Building, Seat, Target.
class behaviour_garrison : public behaviour_kind<behaviour_garrison, BEHAVIOUR_Garrison> {
public:
  int Write(file_stream &f) const override;
  int Read(file_stream &f) override;
  bool Update(behaviour_unit &unit) override;
  int32_t Target = 0;
  int32_t Building = 0;
  int32_t Seat = BEHAVIOUR_NoSeat;
};

// Rides in a vehicle: gets in (hidden, aboard, giving the vehicle its
// side) unless another side holds it or it is full, changes seats now and
// then, fires from a firing seat at enemies in its arc, and gets out
// through a free door when State is set to PASSENGER_Leaving. Its rules
// are not evaluated. Record: version 1, the base, State, Vehicle, Seat,
// Target.
class behaviour_passenger : public behaviour_kind<behaviour_passenger, BEHAVIOUR_Passenger> {
public:
  int Write(file_stream &f) const override;
  int Read(file_stream &f) override;
  bool Update(behaviour_unit &unit) override;
  int32_t Vehicle = 0;
  int32_t Target = 0;
  int32_t Seat = BEHAVIOUR_NoSeat;
};

// The states of a shuttle.
enum : int32_t {
  SHUTTLE_Start = 0,   // sets off driving straight on
  SHUTTLE_Driving = 1, // fires at enemies it runs into
  SHUTTLE_Away = 2,    // hidden beyond the map's edge, Timer steps
};

// Drives a vehicle straight across the map until it would leave the world,
// stays away hidden for 512 steps, turns about and drives back; while it
// drives it fires at a random one of the enemies its own box overlaps
// (every 32nd tick). Ends only by its rules or the unit's death.
// Record: version 2, the base, State, Timer; version 1 is the base alone.
class behaviour_shuttle : public behaviour_kind<behaviour_shuttle, BEHAVIOUR_Shuttle> {
public:
  int Write(file_stream &f) const override;
  int Read(file_stream &f) override;
  bool Update(behaviour_unit &unit) override;
  int32_t Timer = 0;
};

// Clears the mines around a point: walks to within the type's search
// reach of it, uncovers the mines there (hidden ones become visible) and
// clears them one by one, each time the nearest to where the unit stands,
// walking to within its mine reach of each. Waits at the point while no
// mine has been found; done when the rules end it, the unit is dead, or no
// mine is left after the first was found. Record: version 1, the base,
// State, Point.x, Point.y, Mine.
class behaviour_clear_mines : public behaviour_kind<behaviour_clear_mines, BEHAVIOUR_ClearMines> {
public:
  int Write(file_stream &f) const override;
  int Read(file_stream &f) override;
  bool Update(behaviour_unit &unit) override;
  point2d Point;
  int32_t Mine = 0;
};

// The states of the support behaviours.
enum : int32_t {
  SUPPORT_Approach = 0,  // give the walk toward the target
  SUPPORT_ClosingIn = 1, // walking toward it
  SUPPORT_Working = 2,   // the work order runs (treat, repair, lay)
  CLEAR_Uncover = 2,     // looking for the mines around the point
  CLEAR_Choose = 3,      // choosing the nearest mine
  CLEAR_Go = 4,          // setting off toward it
  CLEAR_WalkToMine = 5,  // walking toward it
  CLEAR_Clearing = 6,    // the clear order runs
};

// The states of a passenger.
enum : int32_t {
  PASSENGER_GettingIn = 0,
  PASSENGER_Riding = 1,
  PASSENGER_Leaving = 2,
  PASSENGER_Firing = 3,
};

// The states of the walking behaviours.
enum : int32_t {
  WALK_Start = 0,
  WALK_Walking = 1,
  WALK_Waiting = 2, // a patrol between legs
  WALK_Fighting = 3,
};

// The states of the enter building behaviour.
enum : int32_t {
  ENTER_ChooseDoor = 0,
  ENTER_Walking = 1, // to the door of Entrance
};

// The states of a garrison.
enum : int32_t {
  GARRISON_Entering = 0,
  GARRISON_Inside = 1,
  GARRISON_Leaving = 2, // set from outside to let the unit out
  GARRISON_Firing = 3,
};

// What a patrol does at the end of its route.
enum : int32_t {
  PATROL_Finish = 1,
  PATROL_Restart = 2,
  PATROL_WalkBack = 3,
};

// Walks a route of waypoints, waiting WaitTime steps at each (the list's
// WaitCount counts them) and looking about while it waits (vehicles do
// not). An enemy its search finds (every 32nd tick) interrupts it: it
// fires at the nearest while that is worth attacking and in reach, then
// waits a step and walks the interrupted leg again; a unit without its
// weapon type stands still for 64 steps instead. At the end of the route it finishes, starts again or walks
// the route back as EndMode says; a route that leaves it nowhere to walk (an empty one, or an end mode of
// none of these) ends the patrol. A Waypoint outside the route, as a record may hold, is taken as its nearest
// end. Record: version 2, the base, State, Waypoint, WaitTime, EndMode, i32 m, m points (i32 x, i32 y),
// Target; version 1 has no Target.
class behaviour_patrol : public behaviour_kind<behaviour_patrol, BEHAVIOUR_Patrol> {
public:
  int Write(file_stream &f) const override;
  int Read(file_stream &f) override;
  bool Update(behaviour_unit &unit) override;
  int32_t Waypoint = 0;
  int32_t WaitTime = 0;
  std::vector<point2d> Route;
  int32_t Target = 0;
  int32_t EndMode = PATROL_Restart;

private:
  // Walks to the next waypoint: false when the route gives none.
  bool WalkOn(behaviour_unit &unit);
};

// A new behaviour of a kind, 1 to 19, with its start values and no rules;
// null for another kind and without memory.
std::unique_ptr<behaviour> CreateBehaviour(int32_t kind);
