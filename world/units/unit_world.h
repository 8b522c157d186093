#pragma once
// What a unit needs of the world it lives in beyond what every object
// needs: the area index and the object table, the path finder with its
// cells, the bounds, spawning and removing objects, the path costs and
// heights under a moved area, and the control part (orders and behaviours)
// of new units. The world implements it.
#include <memory>

#include "engine/fixed.h"
#include "world/objects/object_world.h"

class object_table;
class path_finder;
class spatial_grid;
class unit_control;
class world_object;

class unit_world : public object_world {
public:
  virtual const box3d &Bounds() const = 0;
  virtual spatial_grid &Grid() = 0;
  virtual object_table &Objects() = 0;
  virtual path_finder &Paths() = 0;
  // Creates a new object of the type at the point (clamped into the
  // world): the stored object, or null for a type that makes no objects.
  virtual world_object *SpawnObject(object_type *type, fixed x, fixed y, fixed z) = 0;
  // Takes a stored object out of play.
  virtual void RemoveObject(world_object &obj) = 0;
  // The path cell of a point in whole pixels; false outside the grid.
  virtual bool PointToCell(int x, int y, int &cellX, int &cellY) const = 0;
  // Recomputes the path costs and the heights under the area.
  virtual void UpdateArea(fixed x0, fixed y0, fixed x1, fixed y1) = 0;
  // The orders and behaviours of a new unit; null without memory.
  virtual std::unique_ptr<unit_control> MakeUnitControl() = 0;
};
