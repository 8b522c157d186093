#pragma once
// A place aboard a building or a vehicle: where a unit stands inside, the
// way it faces there, and what the place may be used for. Buildings and
// vehicles keep their places in their types, in seat order; a behaviour
// asks for a place by the use bits it needs and keeps its index.
//
// Record (little-endian, packed, 21 bytes): i32 OffsetX, OffsetY, OffsetZ
// (fixed), u8 Facing, i32 Spare, u32 Mask. A list of places is u32 n and
// n such records.
//
// A building's offsets run from its position; a vehicle's x and y from its
// centre, turned with its facing (its z is not used), and the place's
// facing is added to the vehicle's.
#include <cstdint>

#include "engine/containers/array.h"
#include "engine/fixed.h"

struct file_stream;

// The use bits of a place's Mask that the behaviours ask for.
enum : uint32_t {
  SEAT_Firing = 0x2, // a unit may fire from here
  SEAT_Door = 0x4,   // a way in and out
};

// The bytes of one place in a record.
constexpr uint32_t SEAT_RecordSize = 21;
// Sane limit on the places of one list read from a record.
constexpr uint32_t SEAT_MaxSeats = 1 << 12;

struct seat_record {
  fixed OffsetX, OffsetY, OffsetZ;
  uint8_t Facing = 0;
  // Stored and copied; nothing reads it.
  int32_t Spare = 0;
  uint32_t Mask = 0;

  // A place at (x, y, z) px from the object's origin, looking along facing,
  // for the uses in mask.
  static seat_record At(int32_t x, int32_t y, uint8_t facing, uint32_t mask, int32_t z = 0) {
    seat_record s;
    s.OffsetX = fixed(x);
    s.OffsetY = fixed(y);
    s.OffsetZ = fixed(z);
    s.Facing = facing;
    s.Mask = mask;
    return s;
  }

  // Whether the place allows every use of mask (mask 0: any place).
  bool Allows(uint32_t mask) const { return (Mask & mask) == mask; }
  friend bool operator==(const seat_record &, const seat_record &) = default;
};

using seat_list = array<seat_record>;

// One place: true, or false when writing fails.
bool WriteSeat(file_stream &f, const seat_record &seat);
// One place: false for a short record (seat is left as it was).
bool ReadSeat(file_stream &f, seat_record &seat);

// A list of places: RES_Ok, or RES_Fail at the first failing write.
int WriteSeats(file_stream &f, const seat_list &seats);
// RES_Ok; RES_Fail for a short list or more places than SEAT_MaxSeats or the
// stream holds; RES_NoMemory without memory. The list read takes exactly the
// places stored; out is left as it was on a failure.
int ReadSeats(file_stream &f, seat_list &out);

// The place of an index; null for an index outside the list (a stale or
// spoiled index names no place).
const seat_record *SeatAt(const seat_list &seats, int32_t index);

// The index of a place chosen at random (the random table's first
// position) among those that allow every use of mask, in seat order; -1
// when none does. The position advances only when one is chosen.
int32_t FindRandomSeat(const seat_list &seats, uint32_t mask);
