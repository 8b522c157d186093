#pragma once
// Pacing by whole time units. A timer counts the units of its rate since its
// last reset from the high-resolution counter; the timer_list holds every
// timer of the program by id; a delta_timer is one consumer's view of a
// timer that answers how many units passed since it last asked.
#include "engine/containers/list.h"

#include <cstdint>

class timer {
public:
  timer(int id, double unitsPerSecond);

  // Units since the last reset (truncated); also kept in Units.
  int Elapsed();
  void Reset();

  int ID;
  // Counter ticks per unit: the counter's frequency / rate, truncated.
  int64_t TicksPerUnit;
  int Units = 0;
  int64_t Start = 0;
};

class timer_list {
public:
  // False when a timer with that id exists already (the list is unchanged).
  bool Add(int id, double unitsPerSecond);
  bool Remove(int id);
  void RemoveAll() { Timers.Clear(); }
  // The smallest id of at least 1000 that no timer has.
  int FirstFreeId() const;
  // -1 when there is no such timer.
  int Elapsed(int id);
  bool Reset(int id);

  std::size_t Size() const { return Timers.Size(); }
  timer *Find(int id);

private:
  list<timer> Timers;
};

class delta_timer {
public:
  // Binds to timer id of the given list and takes its current count.
  void Init(timer_list &timers, int id);
  // Whole units since the previous call (or since Init or Reset).
  int Delta();
  // Restarts the timer and this view at 0.
  void Reset();

  int ID = 0;
  int Last = 0;

private:
  timer_list *Timers = nullptr;
};
