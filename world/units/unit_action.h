#pragma once
// What a unit does during the current world steps: stand, lie, walk, crawl,
// drive, fire, treat, repair, die. Each action code is also the id of the
// animation record of the unit's type that shows it, and the action's
// progress runs through that animation once a cycle (ANIM_Cycle). Orders
// choose the next action and either leave it pending or start it at once;
// every tick of the unit steps the current action, and when it reports
// that it is finished the pending one (or idling) starts.
//
// Records (little-endian): unit_action u32 version 1 and nine i32 (Code,
// P1 to P8); action_state u32 version 1, Current, Pending (two unit_action
// records), i32 Progress.
#include <cstdint>

struct file_stream;
class anim_record;
class unit_object;

// Unit action codes (UA_; the trigger actions of the control layer are
// ACT_). The even partner of a standing action is the same action lying
// down.
enum : int32_t {
  UA_None = 0,
  UA_Stand = 7,
  UA_Lie = 8,
  UA_LieDown = 9,
  UA_GetUp = 10,
  UA_Walk = 11, // infantry walk, vehicles drive to the point (P1, P2)
  UA_Crawl = 12,
  UA_DieStanding = 13,
  UA_DieLying = 14,
  UA_Fire = 15, // at the object P1
  UA_FireLying = 16,
  UA_Second = 17, // the second weapon, at the object P1
  UA_SecondLying = 18,
  UA_Treat = 19, // the unit P1
  UA_TreatLying = 20,
  UA_Binoculars = 21,
  UA_BinocularsLying = 22,
  UA_Mine = 25, // laying or clearing; the order does the work
  UA_MineLying = 26,
  UA_Repair = 27, // the vehicle P1
  UA_RepairLying = 28,
  UA_Turret = 29, // a vehicle turret's animation, not an action
  UA_DriveStraight = 30,
};

// The standing action or its lying partner.
inline int32_t Posture(int32_t standingCode, bool lying) {
  return standingCode + (lying ? 1 : 0);
}

struct unit_action {
  int32_t Code = UA_None;
  // The step reads P1 and P2 only: the point (fixed x, y) of codes 11 and
  // 12, the target's id (P1) of codes 15 to 20, 27 and 28. The others are
  // carried and saved as they are.
  int32_t P1 = 0, P2 = 0, P3 = 0, P4 = 0, P5 = 0, P6 = 0, P7 = 0, P8 = 0;

  unit_action() = default;
  explicit unit_action(int32_t code, int32_t p1 = 0, int32_t p2 = 0) : Code(code), P1(p1), P2(p2) {}
  friend bool operator==(const unit_action &, const unit_action &) = default;

  // RES_Ok, or RES_Fail at the first failing write.
  int Write(file_stream &f) const;
  // RES_Ok, RES_Version for another version, RES_Fail for a short record.
  int Read(file_stream &f);
};

// Sound categories that units play: a fidget, a death, the footsteps on
// the ground surfaces.
enum : int {
  SOUND_CategoryGeneral = 1,
  SOUND_CategoryDeath = 3,
  SOUND_CategoryStepGrass = 10,
  SOUND_CategoryStepSand = 11,
  SOUND_CategoryStepEarth = 12,
  SOUND_CategoryStepSwamp = 13,
};

// The footstep category of a ground surface 0-15 (0: none).
int FootstepCategory(int surface);

class action_state {
public:
  // The animation of the action code is missing from the unit's type:
  // SetAction's answer, nothing changed.
  static constexpr int ACTION_NoAnimation = 8;

  // Starts the action at once, or leaves it pending until the current one
  // is finished: 0, or ACTION_NoAnimation.
  int SetAction(unit_object &unit, const unit_action &action, bool startNow);
  // One world step of the current action (the tick calls it after the
  // carried items and before the orders); a finished action is followed by
  // the pending one, or by idling.
  void Step(unit_object &unit);
  // The unit's frame for the current action and progress (the frame stays
  // when the type has no usable animation).
  void UpdateFrame(unit_object &unit) const;

  int Write(file_stream &f) const;
  // RES_Ok, RES_Version for another version, RES_Fail for a short record.
  int Read(file_stream &f);

  unit_action Current;
  // Code UA_None: nothing pending.
  unit_action Pending;
  // 0 to ANIM_Cycle: the position in the current animation cycle.
  int32_t Progress = 0;

private:
  // How a step of the current action ends: still running or finished, the
  // frame following the progress, or finished at once, the frame left as
  // it was.
  enum class step_end { Running, Finished, FinishedAtOnce };

  void StartAction(unit_object &unit, const unit_action &action);
  // One step on the action's animation record; true when it is finished.
  // The progress moves on, then the step of the action's code runs (an
  // action without a step of its own runs until another is pending).
  bool StepAction(unit_object &unit, const anim_record &record, bool hasPending);
  static step_end Ended(bool finished);
  // The footsteps of the ground under the unit at the falls of the feet
  // that the progress passed in this step (speed: the record's).
  void Footsteps(unit_object &unit, int32_t speed) const;
  // Standing or lying: a healer heals itself on every fourth tick.
  step_end StepIdle(unit_object &unit, bool hasPending);
  // Infantry walking to the point P1, P2; a vehicle driving there.
  step_end StepWalk(unit_object &unit, int32_t speed);
  step_end StepDrive(unit_object &unit);
  // A pixel a step toward the point, finished standing on it.
  step_end StepCrawl(unit_object &unit, int32_t speed);
  // The weapon (or the second) fires at the object P1 at the type's fire
  // moment, which the progress passed from before toward reached.
  step_end StepFire(unit_object &unit, int32_t before, int64_t reached, bool hasPending);
  // Treating or repairing the unit P1 up to its full health.
  step_end StepTend(unit_object &unit, bool hasPending);
  // Straight on along the facing, a vehicle finished at the world's edge.
  step_end StepDriveStraight(unit_object &unit, bool hasPending);
};
