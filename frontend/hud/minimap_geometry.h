#pragma once
// The arithmetic of the minimap: how many screen pixels of the isometric
// view one pixel of the overview picture stands for, and the projections
// between picture pixels and world points. The world measures A x B screen
// pixels from its bounds; the picture of W x H pixels then has a scale of
// A / W across and B / H down (whole pixels). A picture of size 0, or one
// wider or taller than the world measures, has no scale: nothing is
// projected then, rather than dividing by 0.
#include <cstdint>

#include "engine/fixed.h"

class sprite;
class world;

struct minimap_scale {
  int32_t A = 0, B = 0;   // the world's width and height in screen pixels
  int32_t SX = 0, SY = 0; // screen pixels per picture pixel, across and down
  int32_t W = 0, H = 0;   // the picture's size
  // False when any of the above is 0: no projection is made.
  bool Valid() const { return A > 0 && B > 0 && SX > 0 && SY > 0 && W > 0 && H > 0; }
};

// The scale of a picture of w x h pixels for a world of the bounds.
minimap_scale MinimapScale(const box3d &bounds, int32_t w, int32_t h);

// The world point (z 0) of picture pixel (a, b), relative to the picture's
// top-left corner. The scale must be valid.
point2d MinimapToWorld(const minimap_scale &s, int a, int b);

// The picture pixel of a world point; the scale must be valid.
struct minimap_pixel {
  int Column, Row;
};
minimap_pixel WorldToMinimap(const minimap_scale &s, fixed x, fixed y, fixed z);

// The size of the view rectangle: the whole display of width x height
// screen pixels in picture pixels; 0 x 0 without a valid scale.
struct minimap_extent {
  int W = 0, H = 0;
};
minimap_extent ViewRectSize(const minimap_scale &s, int displayWidth, int displayHeight);

// The picture pixel of the view rectangle's top-left corner for a camera
// point: the rectangle centred on it.
minimap_pixel ViewRectPlace(const minimap_scale &s, const minimap_extent &rect, fixed cameraX, fixed cameraY);

// Repaints the picture from the world: the stored image where it lies
// inside the world's bounds, then a 2 x 2 yellow dot for every live shown
// infantry, building and vehicle of the player's side (never on a
// transparent pixel), then a new version stamp. Nothing at all (the stamp
// stays) when the player's side has no entry in the side table, the stored
// image or the picture has no pixels, their sizes differ, or there is no
// valid scale. True when it painted.
bool DrawMiniMap(sprite &picture, world &w);
