// libFuzzer entry for one of the world's record readers, chosen at compile
// time by FUZZ_READER: sides (the side table with its fog maps, then a reveal
// and a decay of every map) or heights (the height grid, then a line across
// it). Built by tools/fuzz.sh.
#include "engine/files/file_stream.h"
#include "world/height_grid.h"
#include "world/sides/side_table.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#define STR2(x) #x
#define STR(x) STR2(x)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  const char *reader = STR(FUZZ_READER);
  file_stream *f = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  if (!f) return 0;
  if (size) FileWrite(f, data, unsigned(size));
  FileSeek(f, 0);
  if (!std::strcmp(reader, "sides")) {
    side_table sides;
    if (sides.Read(f) == 0) {
      for (fog_map &m : sides.Maps)
        m.Reveal(0, 0, 3);
      sides.DecayFog();
      sides.Relation(1, 2);
    }
  }
  if (!std::strcmp(reader, "heights")) {
    height_grid heights;
    if (heights.Read(f) == 0 && heights.Width() > 0) {
      int x, y;
      heights.TraceLine(0, 0, heights.Width() - 1, heights.Height() - 1, &x, &y, 1);
    }
  }
  FileClose(f);
  return 0;
}
