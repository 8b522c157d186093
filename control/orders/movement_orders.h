#pragma once
// The orders that move a unit or hold it at a place: order_move walks (or
// crawls) the unit along paths of the world's path finder to a point,
// order_move_to_object does the same toward an object that may move,
// order_drive keeps a vehicle driving straight on, order_hold_point and
// order_track_object only hold a point.
//
// Records (after the kind code in the slot record):
//   order_move           i32 version 3, base part, i32 Target x, Target y,
//                        State, Requests, Legs; version 4 (written only
//                        while Blocked is not 0) adds i32 Blocked; also
//                        read: version 2 without Legs, version 1 as
//                        version 2 followed by i32 n and n 8-byte entries,
//                        skipped
//   order_move_to_object i32 version 1, order_move record, i32 ObjectID
//   order_hold_point     i32 version 1, base part, i32 Point x, Point y
//   order_track_object   i32 version 1, order_hold_point record, i32 ObjectID
//   order_drive          i32 version 1, base part
#include "control/orders/order.h"
#include "engine/fixed.h"

class path_finder;
struct path_mover;

// The limits of order_move's route (ROUTE_).
// A move asks again this many times for a path before it gives up.
constexpr int32_t ROUTE_MaxRequests = 6;
// A move continues this many paths that ended short of the target.
constexpr int32_t ROUTE_MaxLegs = 64;
// A move whose next cell stayed held by a mover with a path this many
// tries in a row asks for a new path (the search goes round the mover).
constexpr int32_t ROUTE_MaxBlocked = 8;
// A request served without a path is made again on the unit's next tick
// that is a multiple of this: the movers in the way get time to move on.
constexpr int32_t ROUTE_RetryTicks = 32;

// The states of order_move.
enum : int32_t {
  MOVE_Follow = 1,  // walking the mover's path
  MOVE_Blocked = 2, // the next cell is held; waiting for the way to clear
  MOVE_Request = 3, // asking the path finder for a path
};

class order_move : public order_kind<order_move, ORDER_Move> {
public:
  order_move() = default;
  explicit order_move(point2d target) : order_move(target.x, target.y) {}
  order_move(fixed x, fixed y) {
    Target.Set(x, y);
    State = MOVE_Request;
  }

  // Walks (or crawls, lying) the unit from cell to cell of its mover's
  // path. While its request waits in the path finder's queue the order
  // waits with it (a new request would only go to the back). A path that
  // ends short of the target (the search settled for the best cell it
  // reached) is continued from its end while each brings the unit nearer
  // the target, up to ROUTE_MaxLegs paths; a continuing request that gives
  // no path ends the order. A straight path that the path finder gives
  // while the request waits is walked to its end and the order then waits
  // there for the searched one.
  bool Execute(unit_object &unit) override;
  // Queues a request for a path from the unit's mover to the target's
  // cell: false when the unit stands on the target, has no mover or either
  // point lies outside the grid.
  bool RequestPath(unit_object &unit);
  int Write(file_stream &f) const override;
  int Read(file_stream &f) override;

  int32_t State = 0; // MOVE_
  point2d Target;
  // Path requests made since the order began or last continued a path
  // that ended short of the target.
  int32_t Requests = 0;
  // Paths that ended short of the target, nearer it than they began, and
  // were continued by a new request from their end.
  int32_t Legs = 0;
  // Tries in a row that found the next cell held by a mover with a path.
  int32_t Blocked = 0;

private:
  // MOVE_Request: asks for a path (finished after ROUTE_MaxRequests).
  bool Request(unit_object &unit);
  // MOVE_Blocked: waits for the current action's cycle to near its end,
  // then tries the held step again.
  bool WaitBlocked(unit_object &unit);
  // MOVE_Follow: walks the path cell by cell.
  bool Follow(unit_object &unit);
  // Following without a path: waits for the request, or asks again.
  bool AwaitPath(unit_object &unit, path_finder &paths);
  // The path has no step left: continues it toward the target or ends.
  bool PathEnded(unit_object &unit, path_finder &paths);
  // The next cell is held by a mover that has a path: waits, or after
  // ROUTE_MaxBlocked tries in a row asks for a path round it.
  void HeldUp(path_finder &paths, path_mover &mover);
};

class order_move_to_object : public order_kind<order_move_to_object, ORDER_MoveToObject, order_move> {
public:
  order_move_to_object() = default;
  order_move_to_object(point2d target, int32_t objectId) : family_kind(target) { ObjectID = objectId; }

  // Finished when the object is gone; the target follows the object's
  // centre when it has moved more than 32 px from it (the path held is
  // walked to its end first).
  bool Execute(unit_object &unit) override;
  int Write(file_stream &f) const override;
  int Read(file_stream &f) override;

  int32_t ObjectID = 0;
};

class order_hold_point : public order_kind<order_hold_point, ORDER_HoldPoint> {
public:
  // Holds the point: never finishes.
  bool Execute(unit_object &unit) override;
  int Write(file_stream &f) const override;
  int Read(file_stream &f) override;

  point2d Point;
};

class order_track_object : public order_kind<order_track_object, ORDER_TrackObject, order_hold_point> {
public:
  // The point follows the object's centre; finished when it is gone.
  bool Execute(unit_object &unit) override;
  int Write(file_stream &f) const override;
  int Read(file_stream &f) override;

  int32_t ObjectID = 0;
};

class order_drive : public order_kind<order_drive, ORDER_Drive> {
public:
  // Keeps the vehicle driving straight on; never finishes.
  bool Execute(unit_object &unit) override;
  int Write(file_stream &f) const override;
  int Read(file_stream &f) override;
};
