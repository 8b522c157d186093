#include "engine/game_system.h"

game_system *TheSystem = nullptr;
