#pragma once
// What the trigger actions of a level reach beyond the world: the
// session's run state and the level after a victory, the message boxes and
// the game view's camera. The front-end implements it; tests record the
// calls.
#include <cstdint>
#include <string>

#include "engine/fixed.h"

enum : int32_t {
  RUN_Won = 3,
  RUN_Lost = 4,
};

class mission_front {
public:
  virtual ~mission_front() = default;
  virtual void SetRunState(int32_t state) = 0;
  // The level started after the victory screen; empty for none.
  virtual void SetNextLevel(const std::string &level) = 0;
  // Shows the level text of an index in a modal OK box; an index of no
  // text shows nothing.
  virtual void ShowMessage(int32_t textIndex) = 0;
  // The game view jumps to the world point.
  virtual void MoveCamera(fixed x, fixed y) = 0;
};
