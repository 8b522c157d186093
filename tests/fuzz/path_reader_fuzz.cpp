// libFuzzer entry for the path finder's reader (path_finder::Load). The
// input is read over a small grid with a mover walking a path, so that a
// whole state (version 1) replaces it and a grid (versions 2 and 3) takes
// its movers over; what was read is stepped and walked a few times, saved
// and read again. Built by tools/fuzz.sh.
#include "engine/files/file_stream.h"
#include "engine/result.h"
#include "path/path_finder.h"

#include <cstddef>
#include <cstdint>

// Walking off the grid raises an alert: there is no one to show it to.
void PathFinderAlert(const char *, const char *) {}

namespace {

// The grid the seeds' states are read over: 8 x 4 cells, a mover on its way.
void Start(path_finder &f) {
  f.Init(8, 4, 8, 128, 4, 4);
  if (path_mover *m = f.AllocMover()) {
    m->Width = m->Height = 1;
    if (f.PlaceMover(m, 1, 1) && f.QueueRequest(m, 6, 2, SEARCH_Path)) f.Update();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  file_stream *in = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  if (!in) return 0;
  if (size) FileWrite(in, data, unsigned(size));
  FileSeek(in, 0);
  path_finder f;
  Start(f);
  if (f.Load(in) == RES_Ok) {
    for (int step = 0; step < 4; ++step) {
      f.Update();
      for (path_mover *m = f.FirstMover; m; m = m->Next)
        f.StepMover(m);
    }
    if (file_stream *out = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory)) {
      path_finder again;
      if (f.Save(out) == RES_Ok && FileSeek(out, 0)) again.Load(out);
      FileClose(out);
    }
  }
  FileClose(in);
  return 0;
}
