// The world state record, read apart and taken only when every part of it
// checked out, and the state hash over what the world saves.
#include <cstring>
#include <memory>
#include <vector>

#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/random_table.h"
#include "engine/result.h"
#include "world/objects/world_object.h"
#include "world/world.h"

namespace {

constexpr int32_t STATE_Version = 1;
// The same record without the height grid.
constexpr int32_t STATE_VersionWithoutHeights = 4;
// The random positions' block after the object table.
constexpr int32_t RANDOM_BlockVersion = 1;

int Refuse(const char *why) {
  LogPrint(LOG_Error, "world::Read : %s", why);
  return RES_Fail;
}

// A base name names files beside the level file: it must end inside its
// field and may not lead anywhere else (no folder, no drive).
bool IsPlainName(const char *name, std::size_t size) {
  const void *end = std::memchr(name, 0, size);
  if (!end) return false;
  for (const char *c = name; c != end; ++c)
    if (*c == '\\' || *c == '/' || *c == ':') return false;
  return true;
}

// FNV-1a, 64 bits.
uint64_t HashBytes(uint64_t h, const unsigned char *p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 0x100000001B3ull;
  }
  return h;
}

} // namespace

int world::Write(file_stream &f) {
  return WriteState(f, true);
}

int world::WriteState(file_stream &f, bool withClock) {
  const int32_t head[] = {STATE_Version, Bounds.x0.Raw, Bounds.y0.Raw, Bounds.z0.Raw,
                          Bounds.x1.Raw, Bounds.y1.Raw, Bounds.z1.Raw, Ticks};
  char name[WORLD_NameSize] = {};
  std::memcpy(name, BaseName, sizeof name - 1);
  for (int32_t v : head)
    if (!WriteI32(f, v)) return RES_Fail;
  if (!FileWrite(&f, name, sizeof name) || Grid.Write(f) != RES_Ok || Sides.Write(&f) != RES_Ok ||
      PathFinder->Save(&f) != RES_Ok || Heights.Write(&f) != RES_Ok || MiniMap.WriteDesc(&f) != RES_Ok ||
      MiniMap.WriteBits(&f) != RES_Ok)
    return RES_Fail;
  const int32_t tail[] = {Reserved[0],
                          Reserved[1],
                          Reserved[2],
                          Reserved[3],
                          withClock ? PlayTime : 0,
                          withClock ? static_cast<int32_t>(PlayTimeStamp) : 0,
                          AmbientSound};
  for (int32_t v : tail)
    if (!WriteI32(f, v)) return RES_Fail;
  return RES_Ok;
}

int world::Read(file_stream &f) {
  StopAmbient();
  Visible.Clear();
  int32_t version;
  if (!ReadI32(f, version)) return Refuse("short record");
  if (version != STATE_Version && version != STATE_VersionWithoutHeights) {
    LogPrint(LOG_Error, "world::Read : unsupported version %d", version);
    return RES_Version;
  }
  int32_t head[7];
  char name[WORLD_NameSize];
  if (!ReadI32s(f, head, 7) || !FileRead(&f, name, sizeof name)) return Refuse("short record");
  if (!IsPlainName(name, sizeof name)) return Refuse("the base name is not a plain file name");

  spatial_grid grid;
  if (grid.Read(f) != RES_Ok) return Refuse("the spatial grid is unreadable");
  side_table sides;
  if (sides.Read(&f) != RES_Ok) return Refuse("the sides are unreadable");
  // Movers and requests as every world sets them up, for the records that
  // keep them as they are; every record brings its own grid, so the grid
  // made here is the least there can be.
  auto finder = std::make_unique<path_finder>();
  finder->Init(1, 1, WORLD_PathRing, WORLD_PathOpenList, WORLD_PathPerTick, WORLD_PathMovers);
  if (finder->Load(&f) != RES_Ok) return Refuse("the path finder is unreadable");
  height_grid heights;
  if (version == STATE_Version && heights.Read(&f) != RES_Ok) return Refuse("the height grid is unreadable");
  sprite minimap;
  if (minimap.ReadDesc(&f) != RES_Ok || minimap.ReadBits(&f) != RES_Ok)
    return Refuse("the minimap is unreadable");
  int32_t tail[7];
  if (!ReadI32s(f, tail, 7)) return Refuse("short record");
  // Without stored heights the grid covers the path finder's cells as open
  // ground until the heights are brought up to date.
  if (version == STATE_VersionWithoutHeights) heights.Init(finder->Width, finder->Height);

  Bounds.Set(fixed::FromRaw(head[0]), fixed::FromRaw(head[1]), fixed::FromRaw(head[2]),
             fixed::FromRaw(head[3]), fixed::FromRaw(head[4]), fixed::FromRaw(head[5]));
  Ticks = head[6];
  std::memcpy(BaseName, name, sizeof BaseName);
  const box3d &box = grid.GetBox();
  Grid.Init(box.x0, box.y0, box.z0, grid.GetCountX(), grid.GetCountY(), grid.GetCountZ());
  // The objects already held stay filed in the new cells.
  for (std::size_t i = 0; i < Objects.ActiveSlots(); ++i)
    if (world_object *obj = Objects.ActiveSlot(i); obj && !(obj->Flags & OF_Removed)) Grid.Insert(*obj);
  for (std::size_t i = 0; i < Objects.OtherSlots(); ++i)
    if (world_object *obj = Objects.OtherSlot(i); obj && !(obj->Flags & OF_Removed)) Grid.Insert(*obj);
  Sides = std::move(sides);
  PathFinder = std::move(finder);
  Heights = std::move(heights);
  MiniMap = minimap;
  for (int i = 0; i < 4; ++i)
    Reserved[i] = tail[i];
  PlayTime = tail[4];
  PlayTimeStamp = static_cast<uint32_t>(tail[5]);
  // Only remembered: a save game's load restarts the track.
  AmbientSound = tail[6];
  ResetTimer();
  return RES_Ok;
}

int world::WriteSaved(file_stream &f) {
  return Write(f) == RES_Ok && Objects.Write(f) == RES_Ok && WriteRandomPositions(f) == RES_Ok ? RES_Ok
                                                                                               : RES_Fail;
}

int world::WriteRandomPositions(file_stream &f) const {
  return WriteI32(f, RANDOM_BlockVersion) && WriteI32(f, random_index) && WriteI32(f, random_index2)
             ? RES_Ok
             : RES_Fail;
}

int world::ReadRandomPositions(file_stream &f) {
  HasReadPositions = false;
  // Only a memory stream knows where it stands; the loaders read their
  // files into one.
  const bool memory = f.Kind == STREAM_Memory;
  if (memory && f.Position == f.Size) return RES_Ok;
  int32_t version;
  if (!ReadI32(f, version)) {
    if (!memory) return RES_Ok;
    LogPrint(LOG_Error, "world::ReadRandomPositions : short block");
    return RES_Fail;
  }
  if (version != RANDOM_BlockVersion) {
    LogPrint(LOG_Error, "world::ReadRandomPositions : unsupported version %d", version);
    return RES_Version;
  }
  int32_t positions[2];
  if (!ReadI32s(f, positions, 2)) {
    LogPrint(LOG_Error, "world::ReadRandomPositions : short block");
    return RES_Fail;
  }
  for (int32_t p : positions)
    if (p < 0 || p > 255) {
      LogPrint(LOG_Error, "world::ReadRandomPositions : position %d out of range", p);
      return RES_Fail;
    }
  if (memory && f.Position != f.Size) {
    LogPrint(LOG_Error, "world::ReadRandomPositions : bytes follow the block");
    return RES_Fail;
  }
  ReadPositions[0] = positions[0];
  ReadPositions[1] = positions[1];
  HasReadPositions = true;
  return RES_Ok;
}

void world::TakeRandomPositions() {
  if (!HasReadPositions) return;
  random_index = ReadPositions[0];
  random_index2 = ReadPositions[1];
  HasReadPositions = false;
}

uint64_t world::StateHash() {
  file_stream *f = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  if (!f) return 0;
  WriteState(*f, false);
  Objects.Write(*f);
  const int32_t positions[] = {random_index, random_index2};
  FileWrite(f, positions, sizeof positions);
  std::vector<unsigned char> bytes(FileSize(f));
  FileSeek(f, 0);
  if (!bytes.empty()) FileRead(f, bytes.data(), static_cast<unsigned>(bytes.size()));
  FileClose(f);
  return HashBytes(0xCBF29CE484222325ull, bytes.data(), bytes.size());
}
