#include "control/orders/movement_orders.h"

#include "engine/files/file_stream.h"
#include "engine/log/log.h"
#include "engine/result.h"

namespace {

// Entries of a version 1 move record that nothing reads any more.
constexpr int KOldEntrySize = 8;

// Skips n old entries; false when the stream ends first.
bool SkipOldEntries(file_stream &f, int32_t n) {
  unsigned char entry[KOldEntrySize];
  for (int32_t i = 0; i < n; ++i)
    if (!FileRead(&f, entry, KOldEntrySize)) return false;
  return true;
}

} // namespace

int order_move::Write(file_stream &f) const {
  return WriteOrderLevel(f, 3, [&] { return order::Write(f); },
                         {Target.x.Raw, Target.y.Raw, State, Requests, Legs});
}

int order_move::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadOrderVersion(f, version, {1, 2, 3})) return r;
  if (int r = order::Read(f)) return r;
  if (!ReadOrderWords(f, {&Target.x.Raw, &Target.y.Raw, &State, &Requests})) return RES_Fail;
  Legs = 0;
  if (version == 3 && !ReadOrderWords(f, {&Legs})) return RES_Fail;
  if (version == 1) {
    int32_t n;
    if (!ReadOrderWords(f, {&n})) return RES_Fail;
    if (n < 0 || !SkipOldEntries(f, n)) {
      LogPrint(LOG_Error, "order_move::Read : %d old entries, more than the record holds", n);
      return RES_Fail;
    }
  }
  return RES_Ok;
}

int order_move_to_object::Write(file_stream &f) const {
  return WriteOrderLevel(f, 1, [&] { return order_move::Write(f); }, {ObjectID});
}

int order_move_to_object::Read(file_stream &f) {
  return ReadOrderLevel(f, 1, [&] { return order_move::Read(f); }, {&ObjectID});
}

int order_hold_point::Write(file_stream &f) const {
  return WriteOrderLevel(f, 1, [&] { return order::Write(f); }, {Point.x.Raw, Point.y.Raw});
}

int order_hold_point::Read(file_stream &f) {
  return ReadOrderLevel(f, 1, [&] { return order::Read(f); }, {&Point.x.Raw, &Point.y.Raw});
}

int order_track_object::Write(file_stream &f) const {
  return WriteOrderLevel(f, 1, [&] { return order_hold_point::Write(f); }, {ObjectID});
}

int order_track_object::Read(file_stream &f) {
  return ReadOrderLevel(f, 1, [&] { return order_hold_point::Read(f); }, {&ObjectID});
}

int order_drive::Write(file_stream &f) const {
  return WriteOrderLevel(f, 1, [&] { return order::Write(f); }, {});
}

int order_drive::Read(file_stream &f) {
  return ReadOrderLevel(f, 1, [&] { return order::Read(f); }, {});
}
