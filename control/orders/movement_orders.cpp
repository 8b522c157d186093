#include "control/orders/movement_orders.h"

#include <algorithm>
#include <cstdlib>

#include "engine/counters.h"
#include "engine/files/file_stream.h"
#include "engine/log/log.h"
#include "engine/result.h"
#include "path/path_finder.h"
#include "world/objects/object_table.h"
#include "world/units/unit_object.h"
#include "world/world.h"

namespace {

// Each order's fields after its base's record, in record order (a move's
// as version 3 has them).
template <typename O> auto MoveFields(O &o) {
  return record_fields(o.Target, o.State, o.Requests, o.Legs);
}

template <typename O> auto MoveToObjectFields(O &o) {
  return record_fields(o.ObjectID);
}

template <typename O> auto HoldPointFields(O &o) {
  return record_fields(o.Point);
}

template <typename O> auto TrackObjectFields(O &o) {
  return record_fields(o.ObjectID);
}

// Entries of a version 1 move record that nothing reads any more.
constexpr int ROUTE_OldEntrySize = 8;

// Skips n old entries; false when the stream ends first.
bool SkipOldEntries(file_stream &f, int32_t n) {
  unsigned char entry[ROUTE_OldEntrySize];
  for (int32_t i = 0; i < n; ++i)
    if (!FileRead(&f, entry, ROUTE_OldEntrySize)) return false;
  return true;
}

} // namespace

int order_move::Write(file_stream &f) const {
  // Version 4 adds Blocked, written only when it is set.
  const int32_t version = Blocked != 0 ? 4 : 3;
  if (int r = WriteOrderLevel(
          f, version, [&] { return order::Write(f); }, MoveFields(*this)))
    return r;
  return version == 4 && !WriteFields(f, record_fields(Blocked)) ? RES_Fail : RES_Ok;
}

int order_move::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadOrderVersion(f, version, {1, 2, 3, 4})) return r;
  if (int r = order::Read(f)) return r;
  Legs = 0;
  Blocked = 0;
  // Versions 1 and 2 end before Legs.
  if (version >= 3 ? !ReadFields(f, MoveFields(*this))
                   : !ReadFields(f, record_fields(Target, State, Requests)))
    return RES_Fail;
  if (version == 4 && !ReadFields(f, record_fields(Blocked))) return RES_Fail;
  if (version == 1) {
    int32_t n;
    if (!ReadFields(f, record_fields(n))) return RES_Fail;
    if (n < 0 || !SkipOldEntries(f, n)) {
      LogPrint(LOG_Error, "order_move::Read : %d old entries, more than the record holds", n);
      return RES_Fail;
    }
  }
  return RES_Ok;
}

int order_move_to_object::Write(file_stream &f) const {
  return WriteOrderLevel(
      f, 1, [&] { return order_move::Write(f); }, MoveToObjectFields(*this));
}

int order_move_to_object::Read(file_stream &f) {
  return ReadOrderLevel(
      f, 1, [&] { return order_move::Read(f); }, MoveToObjectFields(*this));
}

int order_hold_point::Write(file_stream &f) const {
  return WriteOrderLevel(
      f, 1, [&] { return order::Write(f); }, HoldPointFields(*this));
}

int order_hold_point::Read(file_stream &f) {
  return ReadOrderLevel(
      f, 1, [&] { return order::Read(f); }, HoldPointFields(*this));
}

int order_track_object::Write(file_stream &f) const {
  return WriteOrderLevel(
      f, 1, [&] { return order_hold_point::Write(f); }, TrackObjectFields(*this));
}

int order_track_object::Read(file_stream &f) {
  return ReadOrderLevel(
      f, 1, [&] { return order_hold_point::Read(f); }, TrackObjectFields(*this));
}

int order_drive::Write(file_stream &f) const {
  return WriteOrderLevel(
      f, 1, [&] { return order::Write(f); }, record_fields<>());
}

int order_drive::Read(file_stream &f) {
  return ReadOrderLevel(
      f, 1, [&] { return order::Read(f); }, record_fields<>());
}

namespace {

// The corner of a path cell, where a walker aims for it.
point2d CellPoint(const world &host, int cx, int cy) {
  // A cell is 4096 raw units, 16 px, on a side: cell 3 starts 12288 raw units from the bounds'
  // origin.
  const box3d &b = host.Bounds;
  return point2d(b.x0 + fixed::FromRaw(cx * 4096), b.y0 + fixed::FromRaw(cy * 4096));
}

// The path cell of a world coordinate (may lie outside the grid).
int64_t CellOf(fixed p, fixed origin) {
  // Widened before subtracting, so that two distant 32-bit coordinates cannot overflow.
  return (int64_t(p.Raw) - origin.Raw) / 4096;
}

void SetPosturePending(unit_object &unit) {
  unit.Action.SetAction(unit, unit_action(unit.Lying ? UA_Lie : UA_Stand), false);
}

} // namespace

bool order_move::RequestPath(unit_object &unit) {
  world *host = unit.Host();
  if (!host || !unit.Mover || (unit.X == Target.x && unit.Y == Target.y)) return false;
  path_finder &paths = (*host->PathFinder);
  const box3d &b = host->Bounds;
  const int64_t ux = CellOf(unit.X, b.x0), uy = CellOf(unit.Y, b.y0);
  const int64_t tx = CellOf(Target.x, b.x0), ty = CellOf(Target.y, b.y0);
  auto inside = [&](int64_t x, int64_t y) { return x >= 0 && y >= 0 && x < paths.Width && y < paths.Height; };
  // Checked in 64 bits, before the target cell is narrowed to int for the request.
  if (!inside(ux, uy) || !inside(tx, ty)) return false;
  // A full ring leaves the mover without a request; the order asks again.
  paths.QueueRequest(unit.Mover, int(tx), int(ty), SEARCH_Path);
  // True says only that a request was offered; Execute finds out in MOVE_Follow whether a path
  // came of it.
  return true;
}

bool order_move::Execute(unit_object &unit) {
  switch (State) {
  case MOVE_Request:
    return Request(unit);
  case MOVE_Blocked:
    return WaitBlocked(unit);
  case MOVE_Follow:
    return Follow(unit);
  default:
    return false;
  }
}

bool order_move::Request(unit_object &unit) {
  path_mover *mover = unit.Mover;
  Requests = HeldIncrement(Requests);
  if (Requests > ROUTE_MaxRequests) {
    SetPosturePending(unit);
    return true;
  }
  if (RequestPath(unit)) {
    State = MOVE_Follow;
    if (mover) mover->Flags &= ~MOVER_NoPath;
  } else if (mover) {
    mover->Flags |= MOVER_NoPath;
  }
  return false;
}

bool order_move::WaitBlocked(unit_object &unit) {
  if (unit.Action.Progress > ANIM_Cycle * 9 / 10) {
    State = MOVE_Follow;
    if (unit.Mover) unit.Mover->Flags &= ~MOVER_NoPath;
  }
  return false;
}

bool order_move::Follow(unit_object &unit) {
  world *host = unit.Host();
  path_mover *mover = unit.Mover;
  if (!host || !mover) {
    State = MOVE_Request;
    return false;
  }
  path_finder &paths = *host->PathFinder;
  if (!mover->Path || (mover->Flags & MOVER_NoPath)) return AwaitPath(unit, paths);
  point2d p = CellPoint(*host, mover->X, mover->Y);
  const int32_t arrival = unit.IsVehicle() ? 32 * 256 : std::max(1, unit.Speed / 10);
  if (std::abs(int64_t(unit.X.Raw) - p.x.Raw) < arrival &&
      std::abs(int64_t(unit.Y.Raw) - p.y.Raw) < arrival) {
    switch (paths.StepMover(mover)) {
    case mover_step::Stepped:
      p = CellPoint(*host, mover->X, mover->Y);
      Blocked = 0;
      // A move under way again has its requests back: a crowd that blocks
      // it now and then does not wear them out.
      Requests = 0;
      break;
    case mover_step::PathEnd:
      return PathEnded(unit, paths);
    case mover_step::BlockedByMover:
      HeldUp(paths, *mover);
      return false;
    case mover_step::BlockedByWaiting:
      paths.DropPath(mover);
      State = MOVE_Request;
      return false;
    default:
      return false;
    }
  }
  unit.Action.SetAction(unit, unit_action(unit.Lying ? UA_Crawl : UA_Walk, p.x.Raw, p.y.Raw), false);
  return false;
}

bool order_move::AwaitPath(unit_object &unit, path_finder &paths) {
  // The request still waits its turn, or the wide search still works on
  // it: asking again would only send it to the back of the queue.
  if (paths.HasRequest(unit.Mover)) return false;
  // Served without a path from where a partial path ended: no progress.
  if (Legs > 0) {
    SetPosturePending(unit);
    return true;
  }
  // Served without a path (movers all round, or in the way): asking
  // again at once would spend the requests before anyone moved.
  if (Requests > 0 && unit.TickCount % ROUTE_RetryTicks != 0) return false;
  State = MOVE_Request;
  return false;
}

bool order_move::PathEnded(unit_object &unit, path_finder &paths) {
  path_mover *mover = unit.Mover;
  // A straight path given while the request waits: the searched path
  // replaces it when the request is served.
  if (paths.HasRequest(mover)) return false;
  const path_step first = mover->Path[0], last = mover->Path[mover->StepCount - 1];
  const box3d &b = unit.Host()->Bounds;
  const int64_t tx = CellOf(Target.x, b.x0), ty = CellOf(Target.y, b.y0);
  auto left = [&](const path_step &s) { return std::abs(s.X - tx) + std::abs(s.Y - ty); };
  // Measured before the path is dropped, which frees its steps.
  const int64_t remaining = left(last);
  const bool nearer = remaining < left(first);
  paths.DropPath(mover);
  if (remaining != 0 && nearer && Legs < ROUTE_MaxLegs) {
    ++Legs;
    Requests = 0;
    State = MOVE_Request;
    return false;
  }
  SetPosturePending(unit);
  return true;
}

void order_move::HeldUp(path_finder &paths, path_mover &mover) {
  // Held up for long by a mover that does not move on: a new path round
  // it.
  Blocked = HeldIncrement(Blocked);
  if (Blocked > ROUTE_MaxBlocked) {
    Blocked = 0;
    paths.DropPath(&mover);
    State = MOVE_Request;
    return;
  }
  State = MOVE_Blocked;
  mover.Flags |= MOVER_NoPath;
}

bool order_move_to_object::Execute(unit_object &unit) {
  world *host = unit.Host();
  world_object *obj = host ? host->Objects.GetObject(ObjectID) : nullptr;
  if (!obj) return true;
  const fixed cx = obj->X + (obj->SizeX >> 1), cy = obj->Y + (obj->SizeY >> 1);
  // An object 30 px off (7680 raw) keeps the old target; at 40 px (10240) it is replaced. State
  // and the held path stay untouched.
  if (std::abs(int64_t(cx.Raw) - Target.x.Raw) > 8192 || std::abs(int64_t(cy.Raw) - Target.y.Raw) > 8192)
    Target.Set(cx, cy);
  return order_move::Execute(unit);
}

bool order_hold_point::Execute(unit_object &) {
  return false;
}

bool order_track_object::Execute(unit_object &unit) {
  world *host = unit.Host();
  world_object *obj = host ? host->Objects.GetObject(ObjectID) : nullptr;
  if (!obj) return true;
  // Refreshed every tick without a threshold, as no path depends on this point.
  Point.Set(obj->X + (obj->SizeX >> 1), obj->Y + (obj->SizeY >> 1));
  return false;
}

bool order_drive::Execute(unit_object &unit) {
  if (unit.Action.Current.Code != UA_DriveStraight)
    unit.Action.SetAction(unit, unit_action(UA_DriveStraight), false);
  return false;
}
