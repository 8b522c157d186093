#pragma once
// A small level made in code for the panel's tests: a world of the
// standard size with the player's side 1 and a hostile side 2, and types of
// every sort the panel tells apart (two kinds of soldier, a vehicle, a
// building, an item), each with an icon picture (animation 2).
#include <cstdint>
#include <memory>
#include <vector>

#include "tools/level_builder/level_builder.h"
#include "world/units/unit_object.h"
#include "world/world.h"

namespace hud_fixtures {

enum : int32_t {
  TYPE_Rifleman = 10, // infantry of subclass 1
  TYPE_Medic = 11,    // infantry of subclass 2
  TYPE_Tank = 20,
  TYPE_House = 30,
  TYPE_Crate = 40,    // an item lying on the map (class 6)
  TYPE_Rifle = 50,    // a weapon
  TYPE_Grenades = 60, // a usable carried item (class 6, subclass 4)
  TYPE_Bandage = 61,  // another one
  TYPE_MedicKit = 62, // a third, without an icon
};

class hud_world {
public:
  // A world of the size (whole pixels, square); with a minimap picture of
  // w x h pixels, every pixel opaque grey, when w and h are given.
  explicit hud_world(int minimapW = 0, int minimapH = 0, int32_t size = WORLD_StandardSizeXY);

  world &W() { return Builder.World(); }
  // A unit of the type at the pixel point, of the side.
  unit_object &Unit(int32_t typeId, int x, int y, int32_t side = 1);
  // Gives the world a minimap picture of w x h pixels of the colour (raw,
  // keyed; colour 0 is transparent).
  void SetMiniMap(int w, int h, uint16_t colour);

  level_builder Builder;
};

} // namespace hud_fixtures
