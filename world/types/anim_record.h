#pragma once
// Animation records cut an object type's flat frame array into named runs:
// a first frame, a frame count and a speed, found by an id (1 the default
// animation of passive objects and items, 2 the interface icon, 7 to 30 the
// unit actions, 29 a vehicle's turret). A directional record holds the same
// number of frames for each of several facings, stored facing by facing. The
// type owns its records in a clone_list.
//
// Records (little-endian):
//   anim_record      u32 version 1 (1 and 2 read), i32 ID, FirstFrame,
//                    FrameCount, Speed
//   dir_anim_record  u32 version 2 (1 and 2 read), the anim_record record,
//                    i32 Directions, u8 DirBias, version 1 one byte more
//   anim_list_record u32 version 1, the anim_record record, u32 entry count,
//                    per entry u32 version 1 and four i32
//   list             u32 version 1, i32 count, per record i32 kind, i32 id,
//                    the record
#include <cstdint>
#include <memory>

#include "engine/class_family.h"
#include "engine/containers/clone_list.h"
#include "engine/containers/list.h"

struct file_stream;

enum : int32_t {
  ANIM_Plain = 1,
  ANIM_Directional = 2,
  ANIM_List = 3,
};

// Progress of one run through an animation.
constexpr int32_t ANIM_Cycle = 25600;
// Directions a directional record may hold: each needs at least one facing
// step of the 256 of a turn.
constexpr int32_t ANIM_MaxDirections = 256;
// Sanity limits of the readers beside what the stream holds.
constexpr int32_t ANIM_MaxRecords = 1 << 16;
constexpr int32_t ANIM_MaxEntries = 1 << 16;

class anim_record : public clone_link {
public:
  anim_record() = default;
  anim_record(int32_t id, int32_t first, int32_t count, int32_t speed)
      : ID(id), FirstFrame(first), FrameCount(count), Speed(speed) {}
  virtual ~anim_record() = default;

  virtual int32_t GetKind() const { return ANIM_Plain; }
  // RES_Ok, or RES_Fail at the first failing write.
  virtual int Write(file_stream &f) const;
  // RES_Ok, RES_Version for a version it does not read, RES_Fail for a short
  // record.
  virtual int Read(file_stream &f);
  // A copy outside any list; null without memory.
  virtual std::unique_ptr<anim_record> Clone() const;
  static bool HoldsKind(int32_t) { return true; }

  // The frame a progress value p (0 to ANIM_Cycle) shows: the animation's
  // frames take equal shares of the progress, the last one only at the end.
  // Frame numbers beyond any frame array answer -1 (so do those of the
  // other frame choices).
  int32_t CyclicFrame(int32_t p) const;
  // The frame of a clock that shows one frame per tick, round and round;
  // FirstFrame for a record without frames.
  int32_t LoopFrame(int32_t tick) const;

  int32_t ID = 0;
  int32_t FirstFrame = 0;
  // For a directional record, the frames of all directions together.
  int32_t FrameCount = 0;
  // Progress added per world step.
  int32_t Speed = 0;
};

class dir_anim_record : public family_kind<dir_anim_record, ANIM_Directional, anim_record> {
public:
  dir_anim_record() = default;
  explicit dir_anim_record(int32_t id) { ID = id; }

  int Write(file_stream &f) const override;
  // As the plain record's, and RES_Fail for a count of directions outside
  // 1..ANIM_MaxDirections.
  int Read(file_stream &f) override;

  // The frame for a facing (256 steps a turn) at progress p: direction 0 is
  // centred on facing 32, direction d on 32 + d x (256 / Directions); within
  // the direction's block the frames take equal shares of the progress.
  // Where the frames do not fill one per direction the answer falls outside
  // the record's block; callers check frames against the frame array.
  int32_t DirectionalFrame(int facing, int32_t p) const;

  int32_t Directions = 8;
  // Kept and saved; the frame choice does not read it.
  uint8_t DirBias = 32;
};

struct anim_list_entry {
  int32_t Values[4] = {};
  bool operator==(const anim_list_entry &) const = default;
};

class anim_list_record : public family_kind<anim_list_record, ANIM_List, anim_record> {
public:
  int Write(file_stream &f) const override;
  // As the plain record's; the entry count is bounded by the stream and
  // ANIM_MaxEntries (255 beyond).
  int Read(file_stream &f) override;

  // Kept, copied and saved with the record.
  list<anim_list_entry> Entries;
};

using anim_list = clone_list<anim_record>;

// A new record of a kind: plain and list records with every field 0, a
// directional one with the id, 8 directions and bias 32; null for another
// kind or without memory.
std::unique_ptr<anim_record> CreateAnimRecord(int32_t kind, int32_t id);

// The first record of the list with the id, in list order; null when none.
anim_record *FindAnimRecord(const anim_list &anims, int32_t id);

// RES_Ok, or RES_Fail at the first failing write.
int WriteAnimList(const anim_list &anims, file_stream &f);
// Empties the list, then reads it: RES_Ok when every record was read (also for
// none), RES_Version for another list version, RES_Fail for a count that is
// negative or more than the stream can hold, a record kind that does not exist,
// or a record that fails (those read before it stay in the list).
int ReadAnimList(anim_list &anims, file_stream &f);
