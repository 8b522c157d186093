#pragma once
// The type ids and the level text entries that both missions share. The
// effect ids are those the native workers spawn (flash, explosion, smoke),
// so that a level script giving a type one of those workers finds them.
#include <cstdint>

namespace content {

enum : int32_t {
  TYPE_Land = 1,
  TYPE_Water = 2,
  TYPE_Rifleman = 10,
  TYPE_Medic = 11,
  TYPE_Engineer = 12,
  TYPE_Enemy = 13,
  TYPE_Officer = 14,
  TYPE_Tank = 20,
  TYPE_Rifle = 30,
  TYPE_EnemyRifle = 31,
  TYPE_Cannon = 32,
  TYPE_RifleRound = 33,
  TYPE_Shell = 34,
  TYPE_Mine = 40,
  TYPE_AmmoBox = 41,
  TYPE_Medkit = 42,
  TYPE_House = 50,
  TYPE_Tree = 60, // 60, 61, 62
  TYPE_Bush = 63, // 63, 64
  TYPE_Rock = 65, // 65, 66
  TYPE_Campfire = 67,
  TYPE_SmokeEmitter = 68,
  TYPE_MoveIndicator = 70,
  TYPE_AttackIndicator = 71,
  TYPE_Dust = 72,
  TYPE_Control = 90,
  TYPE_Explosion = 2699,
  TYPE_Smoke = 2819,
  TYPE_Flash = 2838,
};

// Level text entries: the names of the types, then each mission's own
// texts from TEXT_Mission (its briefing, the checkpoint's message, the
// victory's and the defeat's).
enum : int32_t {
  TEXT_Rifleman = 1,
  TEXT_Medic = 2,
  TEXT_Engineer = 3,
  TEXT_Tank = 4,
  TEXT_Enemy = 5,
  TEXT_Officer = 6,
  TEXT_House = 7,
  TEXT_AmmoBox = 8,
  TEXT_Medkit = 9,
  TEXT_Mine = 10,
  TEXT_Mission = 16,
};

} // namespace content
