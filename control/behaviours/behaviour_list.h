#pragma once
// The behaviours of one unit. Only the last one runs; the ones before it
// wait and run again when everything after them has ended. A live unit
// whose list is empty is given a guard.
//
// Hand-overs: a behaviour replaces itself by inserting its successor just
// before itself (InsertBeforeRunning) and answering done; it interrupts
// itself by appending the new behaviour (Append) and answering not done.
// Whatever is last when the step returns is what a done step erases.
//
// A behaviour dropped while its own step runs (a trigger action of its
// rules emptying its unit's list) is taken out of the list at once but
// deleted only when the step has returned; its step then erases nothing
// more.
//
// Record (little-endian): i32 version 1, i32 count, count times {i32 kind,
// the behaviour's record}, first element first, then i32 WaitCount.
#include <cstdint>
#include <memory>
#include <vector>

#include "control/behaviours/behaviour.h"

class behaviour_list {
public:
  behaviour_list() = default;
  behaviour_list(const behaviour_list &) = delete;
  // Every element replaced by a clone of the other's; WaitCount stays.
  behaviour_list &operator=(const behaviour_list &other);

  // One world step of the unit's running behaviour.
  void Update(behaviour_unit &unit);

  bool Empty() const { return Elements.empty(); }
  int Count() const { return int(Elements.size()); }
  behaviour *At(int i) const { return Elements[std::size_t(i)].get(); }
  // The running behaviour; null for an empty list.
  behaviour *Running() const { return Elements.empty() ? nullptr : Elements.back().get(); }

  // Take the behaviour (null is refused: false).
  bool Append(std::unique_ptr<behaviour> b);
  bool InsertBeforeRunning(std::unique_ptr<behaviour> b);
  // Erases the last element (nothing for an empty list).
  void EraseLast();
  void Clear();

  // RES_Ok, or RES_Fail at the first failing write.
  int Write(file_stream &f) const;
  // Reads a list built apart and takes it whole: RES_Ok; RES_Version for
  // another version; RES_Fail for a short record, a kind of no behaviour, or an
  // element that does not read (the list is unchanged then).
  int Read(file_stream &f);

  // The patrol's wait counter, kept with the list.
  int32_t WaitCount = 0;

private:
  // Takes an element out: deleted now, or after the step when it runs.
  void Drop(std::unique_ptr<behaviour> b);

  std::vector<std::unique_ptr<behaviour>> Elements;
  // The behaviour whose step runs, and what was dropped meanwhile.
  behaviour *Updating = nullptr;
  std::vector<std::unique_ptr<behaviour>> Dropped;
};
