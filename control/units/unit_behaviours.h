#pragma once
// What a unit's orders need of its behaviours: the behaviour list's record,
// its step, the first behaviour of a new unit, and the running behaviour's
// kind and state, which decide how the unit takes a hit or an ally's
// alarm. The behaviour list implements it.
#include <cstdint>
#include <memory>

class unit_object;
struct file_stream;

// The behaviour kinds whose reactions the unit's orders know.
enum : int32_t {
  BEHAVIOUR_None = 0,
  BEHAVIOUR_Guard = 1,
  BEHAVIOUR_Roam = 4,
  BEHAVIOUR_Sentry = 5,
};

// The state of a watching roamer or sentry, which a hit or an alarm turns
// into the chase.
enum : int32_t {
  BEHAVIOUR_Watching = 1,
  BEHAVIOUR_Chasing = 2,
};

class unit_behaviours {
public:
  virtual ~unit_behaviours() = default;

  // A deep copy; null without memory.
  virtual std::unique_ptr<unit_behaviours> Clone() const = 0;
  // 0, or 255 at the first failing write.
  virtual int Write(file_stream &f) const = 0;
  // 0, 6 for a version it does not read, 255 for a short or spoiled record.
  virtual int Read(file_stream &f) = 0;
  // A new unit's first behaviour.
  virtual void Start(unit_object &unit) = 0;
  // One world step of the running behaviour.
  virtual void Update(unit_object &unit) = 0;
  // The running behaviour's kind (BEHAVIOUR_None when there is none) and
  // state.
  virtual int32_t RunningKind() const = 0;
  virtual int32_t RunningState() const = 0;
  // The running behaviour starts chasing the object.
  virtual void Chase(int32_t objectId) = 0;
};

class unit_behaviours_maker {
public:
  virtual ~unit_behaviours_maker() = default;
  // A new, empty behaviour list; null without memory.
  virtual std::unique_ptr<unit_behaviours> Make() = 0;
};
