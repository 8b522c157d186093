// libFuzzer entry for one of the engine's readers of outside files, chosen at
// compile time by FUZZ_READER: zip (an archive opened from disk, every entry
// read to its end), ziprewrite (the same, then an entry added and the archive
// written anew and read again), config (config.ini's text, written back and
// read again) or text (a table of interface texts). Built by tools/fuzz.sh.
#include "engine/config/config.h"
#include "engine/files/archive.h"
#include "engine/text/text_table.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#define STR2(x) #x
#define STR(x) STR2(x)

namespace {

// Every entry of the archive, read to its end.
void ReadEntries(archive &a) {
  unsigned char buffer[4096];
  for (archive_entry *e = a.FirstEntry(); e; e = e->Next) {
    archive_entry *open = a.OpenEntry(e->Name.c_str());
    if (!open) continue;
    while (a.ReadEntry(open, buffer, sizeof buffer) == sizeof buffer) {
    }
    a.ReleaseEntry(open);
  }
}

// The archive reader takes its input from a file, removed at exit.
struct input_file {
  std::string Path =
      (std::filesystem::temp_directory_path() / ("fuzz_archive_" + std::to_string(getpid()) + ".zip"))
          .string();
  ~input_file() { std::remove(Path.c_str()); }
};

void ReadArchive(const uint8_t *data, std::size_t size, bool rewrite) {
  static const input_file input;
  const std::string &path = input.Path;
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  {
    archive a(path.c_str());
    ReadEntries(a);
    if (!rewrite) return;
    if (archive_entry *added = a.CreateEntry("data\\added.txt", 15, true)) {
      a.WriteEntry(added, "added by a save", 15);
      a.ReleaseEntry(added);
    }
    a.Flush();
  }
  archive again(path.c_str());
  ReadEntries(again);
}

void ReadConfig(const uint8_t *data, std::size_t size) {
  config c;
  c.SetDefaults();
  c.Parse(data, size);
  std::string text = c.Format();
  config again;
  again.Parse(text.data(), text.size());
}

void ReadTexts(const uint8_t *data, std::size_t size) {
  text_table t;
  t.ParseBytes(data, size);
  std::size_t units = 0;
  for (unsigned i = 0; i < t.Count(); ++i)
    for (const char16_t *s = t.Get(i); *s; ++s)
      ++units;
  (void)units;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
  const char *reader = STR(FUZZ_READER);
  if (!std::strcmp(reader, "zip")) ReadArchive(data, size, false);
  if (!std::strcmp(reader, "ziprewrite")) ReadArchive(data, size, true);
  if (!std::strcmp(reader, "config")) ReadConfig(data, size);
  if (!std::strcmp(reader, "text")) ReadTexts(data, size);
  return 0;
}
