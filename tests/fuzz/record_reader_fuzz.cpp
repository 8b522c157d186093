// libFuzzer entry for one of the readers of the program's own record files,
// chosen at compile time by FUZZ_READER: sprite (a sprite's description, then
// its pixels), sprites (a sprite array's), font (a font record), charmap (a
// font's character map text) or effects (a list of effect tracks, advanced
// once). Built by tools/fuzz.sh.
#include "engine/files/file_stream.h"
#include "engine/result.h"
#include "graphics/effects/effect_track.h"
#include "graphics/sprites/sprite.h"
#include "graphics/sprites/sprite_array.h"
#include "graphics/text/font.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#define STR2(x) #x
#define STR(x) STR2(x)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  const char *reader = STR(FUZZ_READER);
  if (!std::strcmp(reader, "charmap")) {
    // Little-endian units, as the map's file holds them.
    std::vector<char16_t> text(size / 2);
    for (std::size_t i = 0; i < text.size(); ++i)
      text[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    font ft;
    ft.ParseCharMap(text.data(), text.size());
    return 0;
  }
  file_stream *f = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  if (!f) return 0;
  if (size) FileWrite(f, data, unsigned(size));
  FileSeek(f, 0);
  if (!std::strcmp(reader, "sprite")) {
    sprite s;
    if (s.ReadDesc(f) == 0) s.ReadBits(f);
  }
  if (!std::strcmp(reader, "sprites")) {
    sprite_array a;
    if (a.ReadDesc(f) == 0) a.ReadBits(f);
  }
  if (!std::strcmp(reader, "font")) {
    font ft;
    if (ft.Read(f) == RES_Ok) ft.FindGlyph(u'A');
  }
  if (!std::strcmp(reader, "effects")) {
    effect_track_list tracks;
    if (tracks.Read(*f) == RES_Ok) tracks.Advance(10);
  }
  FileClose(f);
  return 0;
}
