#pragma once
// The pictures of the world, painted in the game's isometric projection
// (one world pixel along x moves 0.867 px right and 0.5 px down, along y
// 0.867 px left and 0.5 px down, along z 1 px up): ground tiles, scenery,
// soldiers in every action and direction, the tank, the house, items,
// effects and the command indicators. Each picture says where the object's
// origin (its box corner at the lowest x, y and z) falls in it: the type's
// hot spot.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/content/canvas.h"

namespace content {

// The projection of a world offset in pixels.
point Project(float x, float y, float z);

// A picture and the pixel of the object's origin in it.
struct frame_art {
  canvas Picture;
  int HotX = 0, HotY = 0;
};

// The ground: what lies at a world point (whole pixels, x and y).
enum terrain_kind { TERRAIN_Grass, TERRAIN_Meadow, TERRAIN_Dirt, TERRAIN_Road, TERRAIN_Sand, TERRAIN_Water };
struct terrain_field {
  // The colour of the ground at the point, and whether it is water.
  std::function<colour(float x, float y)> Colour;
  std::function<bool(float x, float y)> Water;
};
// A ground tile of 32 x 32 world px whose box corner is at (x, y), its top
// at z = 0 and its origin at z = -2: painted from the field.
frame_art GroundTile(const terrain_field &field, float x, float y);
constexpr int ART_TileWidth = 58, ART_TileHeight = 34;

// The looks of the infantry.
enum soldier_look { LOOK_Rifleman, LOOK_Medic, LOOK_Engineer, LOOK_Enemy, LOOK_Officer };
// The poses a frame shows; each action of a soldier is a run of poses.
enum pose_kind {
  POSE_Stand,
  POSE_Walk,
  POSE_Fire,
  POSE_Lie,
  POSE_Crawl,
  POSE_FireLying,
  POSE_LieDown, // t from standing (0) to lying (1)
  POSE_DieStanding,
  POSE_DieLying,
  POSE_Kneel, // treating, mines, repairs
  POSE_KneelWork,
  POSE_Binoculars,
};
// A soldier of the look in the pose at phase t (0..1), facing the
// direction (0..7: facing byte 32 + 32 d). The box is 12 x 12 x 24 px.
frame_art Soldier(soldier_look look, pose_kind pose, float t, int direction);
// The icon of a soldier: 40 x 40, head and shoulders.
canvas SoldierIcon(soldier_look look);
constexpr int ART_SoldierBox = 12, ART_SoldierHeight = 24;

// The tank: hull facing the direction (of 8) with the tracks' phase, the
// burnt-out wreck, and the turret turned to the direction (of 16). Box
// 40 x 40 x 16 px; the turret picture shares the hull's hot spot.
frame_art TankHull(int direction, int phase, bool wrecked);
frame_art TankTurret(int direction);
canvas TankIcon();
constexpr int ART_TankBox = 40, ART_TankHeight = 16;

// A house of 64 x 64 x 40 px with doors on its two front walls.
frame_art House(int variant);
canvas HouseIcon();
constexpr int ART_HouseBox = 64, ART_HouseHeight = 40;

// Scenery: trees (box 16 x 16 x 60), bushes (12 x 12 x 12), rocks
// (16 x 16 x 10), a fence piece (32 x 4 x 12).
frame_art Tree(int variant);
frame_art Bush(int variant);
frame_art Rock(int variant);

// Items lying on the ground (box 10 x 10 x 8): the ammunition box, the
// medkit, the mine (box 8 x 8 x 2); and their 40 x 40 icons.
enum item_look { ITEM_AmmoBox, ITEM_Medkit, ITEM_Mine };
frame_art Item(item_look look);
canvas ItemIcon(item_look look);

// Effects, all centred on their origin: a muzzle flash (3 frames), an
// explosion (8), smoke (6), a dust puff of a hit (4), fire (4).
enum effect_look { EFFECT_Flash, EFFECT_Explosion, EFFECT_Smoke, EFFECT_Dust, EFFECT_Fire };
frame_art Effect(effect_look look, int frame, int frames);

// The command indicators at a command's target (6 frames each).
frame_art MoveIndicator(int frame);
frame_art AttackIndicator(int frame);

} // namespace content
