/*
 * Turns the platform counter into whole units per timer, keeps timers by id and derives
 * differences between readings. A delta_timer holds the list's address and an id and looks its
 * timer up at each call, so the list must outlive it.
 */
#include "engine/timer.h"

#include "platform/clock.h"

namespace {
int64_t TicksPerUnitOf(double unitsPerSecond) {
  double ticks = static_cast<double>(PlatformFrequency()) / unitsPerSecond;
  // A rate above the counter's frequency (or no rate) would make a unit of
  // no ticks and every Elapsed a division by zero.
  if (!(ticks >= 1.0)) return 1;
  // Keeps the cast within int64_t; a rate of 0, whose quotient is infinite, ends here too.
  if (ticks >= 9.2e18) return INT64_MAX;
  // A counter of 10000000 ticks at 60 units per second gives 166666.
  return static_cast<int64_t>(ticks);
}
} // namespace

timer::timer(int id, double unitsPerSecond) : ID(id), TicksPerUnit(TicksPerUnitOf(unitsPerSecond)) {
  Reset();
}

int timer::Elapsed() {
  Units = static_cast<int>((PlatformCounter() - Start) / TicksPerUnit);
  return Units;
}

void timer::Reset() {
  Units = 0;
  Start = PlatformCounter();
}

timer *timer_list::Find(int id) {
  for (timer &t : Timers)
    if (t.ID == id) return &t;
  return nullptr;
}

bool timer_list::Add(int id, double unitsPerSecond) {
  if (Find(id)) return false;
  return Timers.PushBack(timer(id, unitsPerSecond)) != Timers.End();
}

bool timer_list::Remove(int id) {
  for (auto it = Timers.Begin(); it != Timers.End(); ++it) {
    if (it->ID == id) {
      Timers.Erase(it);
      return true;
    }
  }
  return false;
}

int timer_list::FirstFreeId() const {
  int candidate = 1000;
  // The list is not sorted by id, so each clash restarts the scan: with 1001 and 1000 present, the
  // candidate goes to 1001, then 1002.
  for (bool clash = true; clash;) {
    clash = false;
    for (const timer &t : Timers) {
      if (t.ID == candidate) {
        ++candidate;
        clash = true;
        break;
      }
    }
  }
  return candidate;
}

int timer_list::Elapsed(int id) {
  timer *t = Find(id);
  return t ? t->Elapsed() : -1;
}

bool timer_list::Reset(int id) {
  timer *t = Find(id);
  if (!t) return false;
  t->Reset();
  return true;
}

void delta_timer::Init(timer_list &timers, int id) {
  Timers = &timers;
  ID = id;
  Last = timers.Elapsed(id);
}

int delta_timer::Delta() {
  int now = Timers ? Timers->Elapsed(ID) : -1;
  // Counts 12 and then 15 answer 3. Both are truncated from the same start, so a part of a unit is
  // not lost but shows up in a later call.
  int result = now - Last;
  Last = now;
  return result;
}

void delta_timer::Reset() {
  Last = 0;
  // This restarts the shared timer, which affects each view bound to the same id.
  if (Timers) Timers->Reset(ID);
}
