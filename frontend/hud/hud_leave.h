#pragma once
// Letting units out of buildings and vehicles from the panel.
#include <cstdint>

class game_controller;
class world;

// The unit of the id gets out: when its running behaviour is a garrison
// (garrison) or a passenger (not garrison), that behaviour is told to
// leave. False when the id names no such unit.
bool LetOut(world &w, int32_t unitId, bool garrison);
// Every selected building's garrison and every selected vehicle's
// passengers get out.
void LeaveAll(game_controller &c);
