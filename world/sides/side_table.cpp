/*
 * Looks up, ages and stores the fog maps and relations of a level's sides. Lookups go through
 * IndexOf, a linear search whose result indexes Maps and also serves as row and column of
 * Relations, so reordering Maps alone would change who is hostile to whom. Write and Read must
 * keep one layout: version, map count, maps, row count, then each row behind its own length.
 */
#include "world/sides/side_table.h"

#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/result.h"

namespace {

constexpr uint32_t SIDE_Version = 1;
// The least a stored fog map takes: its version and header.
constexpr uint64_t SIDE_MinMapRecord = 4 + 4 + fog_map::FOG_BlockSize + 16;

int Refuse(const char *why) {
  LogPrint(LOG_Error, "side_table::Read : %s", why);
  return RES_Fail;
}

} // namespace

// When two maps carry the same SideId the first wins; the later one still decays and is saved, but
// no lookup by side reaches it.
int side_table::IndexOf(int side) const {
  for (size_t i = 0; i < Maps.size(); ++i)
    if (Maps[i].SideId == side) return static_cast<int>(i);
  return -1;
}

fog_map *side_table::FindSide(int side) {
  const int i = IndexOf(side);
  return i < 0 ? nullptr : &Maps[static_cast<size_t>(i)];
}

const fog_map *side_table::FindSide(int side) const {
  return const_cast<side_table *>(this)->FindSide(side);
}

// With sides 7 and 9 at indices 0 and 1, Relation(7, 9) reads Relations[0][1] and Relation(9, 7)
// reads Relations[1][0]; the two may differ. Rows may be missing or short, hence both size checks.
int32_t side_table::Relation(int a, int b) const {
  const int i = IndexOf(a), j = IndexOf(b);
  if (i < 0 || j < 0 || static_cast<size_t>(i) >= Relations.size()) return 0;
  const std::vector<int32_t> &row = Relations[static_cast<size_t>(i)];
  return static_cast<size_t>(j) < row.size() ? row[static_cast<size_t>(j)] : 0;
}

void side_table::DecayFog() {
  for (fog_map &m : Maps)
    m.Decay();
}

void side_table::Clear() {
  Maps.clear();
  Relations.clear();
}

int side_table::Write(file_stream *f) const {
  if (!WriteU32(f, SIDE_Version) || !WriteU32(f, static_cast<uint32_t>(Maps.size()))) return RES_Fail;
  for (const fog_map &m : Maps)
    if (m.Write(f) != RES_Ok) return RES_Fail;
  if (!WriteU32(f, static_cast<uint32_t>(Relations.size()))) return RES_Fail;
  for (const std::vector<int32_t> &row : Relations) {
    if (!WriteU32(f, static_cast<uint32_t>(row.size()))) return RES_Fail;
    for (int32_t v : row)
      if (!WriteU32(f, static_cast<uint32_t>(v))) return RES_Fail;
  }
  return RES_Ok;
}

int side_table::Read(file_stream *f) {
  uint32_t version, mapCount;
  if (!ReadU32(f, version)) return Refuse("short record");
  if (version != SIDE_Version) {
    LogPrint(LOG_Error, "side_table::Read : unsupported version %u", version);
    return RES_Version;
  }
  if (!ReadU32(f, mapCount)) return Refuse("short record");
  // A count of 0 or less holds no maps.
  const int32_t maps = static_cast<int32_t>(mapCount);
  // A map record takes at least 4 + 4 + 64 + 16 = 88 bytes, so ten maps need a FileSize of 880; an
  // impossible count is refused before any map is made.
  if (maps > SIDE_MaxSides || (maps > 0 && static_cast<uint64_t>(maps) * SIDE_MinMapRecord > FileSize(f)))
    return Refuse("map count out of range");
  // Filled in place of the live table, so that each early return drops the partial result.
  side_table read;
  for (int32_t i = 0; i < maps; ++i) {
    read.Maps.emplace_back();
    if (read.Maps.back().Read(f) != RES_Ok) return Refuse("a fog map failed");
  }
  uint32_t rowCount;
  if (!ReadU32(f, rowCount)) return Refuse("short record");
  const int32_t rows = static_cast<int32_t>(rowCount);
  if (rows > SIDE_MaxSides || (rows > 0 && static_cast<uint64_t>(rows) * 4 > FileSize(f)))
    return Refuse("row count out of range");
  for (int32_t i = 0; i < rows; ++i) {
    uint32_t n;
    if (!ReadU32(f, n)) return Refuse("short relation row");
    const int32_t entries = static_cast<int32_t>(n);
    if (entries > SIDE_MaxSides || (entries > 0 && static_cast<uint64_t>(entries) * 4 > FileSize(f)))
      return Refuse("relation count out of range");
    std::vector<int32_t> &row = read.Relations.emplace_back();
    for (int32_t k = 0; k < entries; ++k) {
      uint32_t v;
      if (!ReadU32(f, v)) return Refuse("short relation row");
      row.push_back(static_cast<int32_t>(v));
    }
  }
  *this = std::move(read);
  return RES_Ok;
}
