#include "world/types/anim_record.h"

#include <climits>
#include <new>

#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/result.h"

namespace {

// The smallest record of a list: its kind, its id and a plain record.
constexpr unsigned ANIM_SmallestListedRecord = 8 + 20;
constexpr unsigned ANIM_EntryBytes = 20;

// The whole part of (count - 1) x p / ANIM_Cycle: the frame offset into a
// run of count frames at progress p. The fixed-point steps that have always
// computed it (a product shifted by 8, scaled by 256 / 25600 and shifted
// back) truncate toward zero at each step, which is one division here;
// 64 bits keep long runs from wrapping.
int64_t ProgressOffset(int32_t count, int32_t p) {
  return (int64_t(count) - 1) * int64_t(p) / ANIM_Cycle;
}

// A frame number, or -1 (no frame) for one that no frame array reaches.
int32_t FrameNumber(int64_t frame) {
  return frame < INT32_MIN || frame > INT32_MAX ? -1 : int32_t(frame);
}

// A plain animation's fields after the version word, in record order.
template <typename R> auto PlainFields(R &r) {
  return record_fields(r.ID, r.FirstFrame, r.FrameCount, r.Speed);
}

} // namespace

int anim_record::Write(file_stream &f) const {
  return WriteFields(f, 1, PlainFields(*this)) ? RES_Ok : RES_Fail;
}

int anim_record::Read(file_stream &f) {
  int32_t version;
  if (int r = ReadVersion(f, version, {1, 2})) return r;
  return ReadFields(f, PlainFields(*this)) ? RES_Ok : RES_Fail;
}

std::unique_ptr<anim_record> anim_record::Clone() const {
  return std::unique_ptr<anim_record>(new (std::nothrow) anim_record(*this));
}

int32_t anim_record::CyclicFrame(int32_t p) const {
  return FrameNumber(FirstFrame + ProgressOffset(FrameCount, p));
}

int32_t anim_record::LoopFrame(int32_t tick) const {
  if (FrameCount <= 0) return FirstFrame;
  // The clock only grows; taken as unsigned, a wrapped count still falls
  // inside the animation.
  return FrameNumber(int64_t(FirstFrame) + int64_t(uint32_t(tick) % uint32_t(FrameCount)));
}

int dir_anim_record::Write(file_stream &f) const {
  uint8_t bias = DirBias;
  if (!WriteI32(f, 2) || anim_record::Write(f) != RES_Ok || !WriteI32(f, Directions) ||
      !FileWrite(&f, &bias, 1))
    return RES_Fail;
  return RES_Ok;
}

int dir_anim_record::Read(file_stream &f) {
  int32_t version;
  if (!ReadI32(f, version)) return RES_Fail;
  if (version != 1 && version != 2) return RES_Version;
  int r = anim_record::Read(f);
  if (r != RES_Ok) return r;
  int32_t directions;
  uint8_t bias[2];
  if (!ReadI32(f, directions) || !FileRead(&f, bias, version == 1 ? 2 : 1)) return RES_Fail;
  if (directions < 1 || directions > ANIM_MaxDirections) {
    LogPrint(LOG_Error, "dir_anim_record::Read : %d directions in animation %d", directions, ID);
    return RES_Fail;
  }
  Directions = directions;
  DirBias = bias[0];
  return RES_Ok;
}

int32_t dir_anim_record::DirectionalFrame(int facing, int32_t p) const {
  // Read refuses other counts; a record filled by hand may hold anything.
  if (Directions < 1 || Directions > ANIM_MaxDirections) return -1;
  int32_t bias = 128 / Directions;
  int32_t step = 256 / Directions;
  int32_t dir = ((facing + bias - 32) & 255) / step;
  // Where the steps do not divide the turn, the facings past the last
  // direction's share lie next to direction 0 again.
  if (dir >= Directions) dir = 0;
  int32_t perDir = FrameCount / Directions;
  return FrameNumber(int64_t(dir) * perDir + FirstFrame + ProgressOffset(perDir, p));
}

int anim_list_record::Write(file_stream &f) const {
  if (!WriteI32(f, 1) || anim_record::Write(f) != RES_Ok || !WriteU32(&f, uint32_t(Entries.Size())))
    return RES_Fail;
  for (const anim_list_entry &e : Entries)
    if (!WriteFields(f, 1, record_fields(e.Values))) return RES_Fail;
  return RES_Ok;
}

int anim_list_record::Read(file_stream &f) {
  int32_t version;
  if (!ReadI32(f, version)) return RES_Fail;
  if (version != 1) return RES_Version;
  int r = anim_record::Read(f);
  if (r != RES_Ok) return r;
  uint32_t count;
  if (!ReadU32(&f, count)) return RES_Fail;
  if (count > uint32_t(ANIM_MaxEntries) || count > FileSize(&f) / ANIM_EntryBytes) {
    LogPrint(LOG_Error, "anim_list_record::Read : %u entries cannot be in the record", count);
    return RES_Fail;
  }
  Entries.Clear();
  for (uint32_t i = 0; i < count; ++i) {
    int32_t entryVersion;
    anim_list_entry e;
    if (!ReadFields(f, record_fields(entryVersion, e.Values))) return RES_Fail;
    if (entryVersion != 1) return RES_Version;
    if (Entries.PushBack(e) == Entries.End()) return RES_NoMemory;
  }
  return RES_Ok;
}

std::unique_ptr<anim_record> CreateAnimRecord(int32_t kind, int32_t id) {
  switch (kind) {
  case ANIM_Plain:
    return MakeNothrow<anim_record>();
  case ANIM_Directional:
    return MakeNothrow<dir_anim_record>(id);
  case ANIM_List:
    return MakeNothrow<anim_list_record>();
  default:
    return nullptr;
  }
}

anim_record *FindAnimRecord(const anim_list &anims, int32_t id) {
  for (anim_record &r : anims)
    if (r.ID == id) return &r;
  return nullptr;
}

int WriteAnimList(const anim_list &anims, file_stream &f) {
  if (!WriteI32(f, 1) || !WriteI32(f, int32_t(anims.Size()))) return RES_Fail;
  for (const anim_record &r : anims)
    if (!WriteI32(f, r.GetKind()) || !WriteI32(f, r.ID) || r.Write(f) != RES_Ok) return RES_Fail;
  return RES_Ok;
}

int ReadAnimList(anim_list &anims, file_stream &f) {
  anims.Clear();
  int32_t version, count;
  if (!ReadI32(f, version)) return RES_Fail;
  if (version != 1) return RES_Version;
  if (!ReadI32(f, count)) return RES_Fail;
  if (count < 0 || count > ANIM_MaxRecords || uint32_t(count) > FileSize(&f) / ANIM_SmallestListedRecord) {
    LogPrint(LOG_Error, "ReadAnimList : %d animation records cannot be in the list", count);
    return RES_Fail;
  }
  for (int32_t i = 0; i < count; ++i) {
    int32_t kind, id;
    if (!ReadI32(f, kind) || !ReadI32(f, id)) return RES_Fail;
    std::unique_ptr<anim_record> made = CreateAnimRecord(kind, id);
    if (!made) {
      LogPrint(LOG_Error, "ReadAnimList : animation record %d of %d has kind %d", i, count, kind);
      return RES_Fail;
    }
    auto stored = anims.PushBack(*made);
    if (stored == anims.End()) return RES_Fail;
    if (stored->Read(f) != RES_Ok) {
      LogPrint(LOG_Error, "ReadAnimList : animation record %d of %d unreadable", i, count);
      return RES_Fail;
    }
  }
  return RES_Ok;
}
