#include "world/buildings/seat_record.h"

#include <utility>
#include <vector>

#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "engine/little_endian.h"
#include "engine/log/log.h"
#include "engine/random_table.h"
#include "engine/result.h"

namespace {

// A place's fields in record order.
template <typename S> auto SeatFields(S &seat) {
  return record_fields(seat.OffsetX, seat.OffsetY, seat.OffsetZ, seat.Facing, seat.Spare, seat.Mask);
}
static_assert(decltype(SeatFields(std::declval<seat_record &>()))::Size == SEAT_RecordSize);

} // namespace

bool WriteSeat(file_stream &f, const seat_record &seat) {
  return WriteFields(f, SeatFields(seat));
}

bool ReadSeat(file_stream &f, seat_record &seat) {
  return ReadFields(f, SeatFields(seat));
}

int WriteSeats(file_stream &f, const seat_list &seats) {
  if (!WriteU32(&f, uint32_t(seats.Size()))) return RES_Fail;
  for (const seat_record &seat : seats)
    if (!WriteSeat(f, seat)) return RES_Fail;
  return RES_Ok;
}

int ReadSeats(file_stream &f, seat_list &out) {
  uint32_t n;
  if (!ReadU32(&f, n)) return RES_Fail;
  // Checked before Reserve, so a spoiled count cannot ask for a huge block: a 100-byte stream
  // gives 100 / 21 = 4, and n = 5 is refused.
  if (n > SEAT_MaxSeats || n > FileSize(&f) / SEAT_RecordSize) {
    LogPrint(LOG_Error, "ReadSeats : %u places cannot be in the record", n);
    return RES_Fail;
  }
  seat_list seats;
  seats.Reserve(n);
  // A capacity still below n after Reserve is taken as a failed allocation.
  if (seats.Capacity() < n) return RES_NoMemory;
  for (uint32_t i = 0; i < n; ++i) {
    seat_record seat;
    if (!ReadSeat(f, seat)) return RES_Fail;
    seats.PushBack(seat);
  }
  out = seats;
  return RES_Ok;
}

const seat_record *SeatAt(const seat_list &seats, int32_t index) {
  if (index < 0 || std::size_t(index) >= seats.Size()) return nullptr;
  return &seats[std::size_t(index)];
}

int32_t FindRandomSeat(const seat_list &seats, uint32_t mask) {
  std::vector<int32_t> fitting;
  for (std::size_t i = 0; i < seats.Size(); ++i)
    if (seats[i].Allows(mask)) fitting.push_back(int32_t(i));
  if (fitting.empty()) return -1;
  const int64_t r = GetRandom().Raw;
  // Scales a draw of 0 to 255 to a position in fitting: with 3 entries, r = 200 gives 600 >> 8 =
  // 2, and even r = 255 gives 2.
  return fitting[std::size_t((r * int64_t(fitting.size())) >> 8)];
}
