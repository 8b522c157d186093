#pragma once
// The dialog item that shows the world (item 701 under the in-game screen
// 700): a rectangle of the screen through which the world draws its
// visible objects around a camera point. It also answers the two picking
// questions of the in-game screen: which object lies under a screen point,
// and which objects have their screen centre inside a rectangle. Both ask
// only the world's visible list of the last draw, with the camera of that
// draw, and test pixels only inside an object's frame box.
//
// The view's camera is the one scrolling changes; the world takes it over
// at each draw.
#include <cstdint>

#include "dialogs/dialog_item.h"
#include "engine/containers/array.h"
#include "engine/fixed.h"
#include "frontend/ingame/game_controller.h"

class world;
class world_object;

// The work function of the view's default class (Params of a new view).
constexpr uintptr_t VIEW_DefaultParams = 5;

class di_game_view : public dialog_item {
public:
  // The dialog item fields 0, Params 5, work function GameView; the camera
  // (and the world's camera) at (x, y, z). The world is not owned; it must
  // outlive the view (the flows delete the in-game items before it goes).
  di_game_view(world *shown, fixed x, fixed y, fixed z);
  di_game_view(const di_game_view &other) = default;

  int GetKind() const override { return DLG_GameView; }
  bool IsKindOf(int kind) const override { return kind == DLG_GameView || dialog_item::IsKindOf(kind); }
  std::unique_ptr<dialog_item> Clone() const override;

  // The object drawn topmost under the view point (x, y): an active, shown
  // object not of class 7 whose frame box holds the point strictly and
  // whose frame is opaque there. Every object hit is in out, in drawing
  // order. Null when none is hit.
  world_object *ObjectAt(int x, int y, object_array<world_object> &out) const;
  world_object *ObjectAt(int x, int y) const;
  // The active, shown objects (class 7 included) whose frame centre lies in
  // the rectangle (edges included), in drawing order: their number.
  int ObjectsInRect(const screen_rect &rect, object_array<world_object> &out) const;

  // The world point under a view point, at z 0.
  point2d WorldPoint(int x, int y) const;
  // Moves the camera to (x, y), limited to the world's bounds; the answer
  // is whether it moved.
  bool MoveCamera(fixed x, fixed y);

  fixed CameraX, CameraY, CameraZ;
  world *World = nullptr;
};

// MSG_Draw: the world through the camera; every message then goes to the
// default work function (so the hit test is the box of the view's size).
int GameView(dialog_item *item, int msg, intptr_t a, intptr_t b);
