// Writes the seed corpus of the record reader fuzzers with the program's own
// writers: tests/fuzz/corpus/<reader>/<n>. Built by hand after tools/fuzz.sh
// has run, from the same sources as the record fuzzers:
//   clang++-14 -std=c++20 -fsanitize=address,undefined -I. \
//       tests/fuzz/make_record_seeds.cpp tests/fuzz/reader_stubs.cpp <engine_sources of tools/fuzz.sh> \
//       build/fuzz/InterfaceTexts.cpp build/fuzz/graphics.a -lz
#include "engine/files/file_stream.h"
#include "graphics/effects/brightness_effect.h"
#include "graphics/effects/effect_track.h"
#include "graphics/effects/submerge_effect.h"
#include "graphics/sprites/sprite.h"
#include "graphics/sprites/sprite_array.h"
#include "graphics/text/font.h"
#include "tests/graphics/memory_stream.h"
#include "tests/graphics/sprites/sprite_fixtures.h"

#include <filesystem>
#include <fstream>

using namespace sprite_fixtures;

namespace {

template <typename Fn> void Put(const std::string &dir, int n, Fn write) {
  std::vector<uint8_t> bytes = BytesWritten(write);
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/" + std::to_string(n), std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace

int main(int argc, char **argv) {
  std::string out = argc > 1 ? argv[1] : "tests/fuzz/corpus";
  // A sprite record is its description followed by its pixels.
  int n = 0;
  for (uint8_t format : {SPR_FormatKeyed, SPR_FormatRleAlpha}) {
    sprite s;
    MakeRandom(s, 7, 5, format, 11 + format);
    s.SetFileName("data\\sprites\\unit.bmp");
    Put(out + "/sprite", n++, [&](file_stream *f) {
      s.WriteDesc(f);
      s.WriteBits(f);
    });
  }
  // Two sprites with their pixels, one run-length coded.
  sprite_array a;
  a.Add("one.bmp", SPR_FormatRle, 1, 2, 3, 4, 0x102030);
  a.Add("two.tga", SPR_FormatAlpha, 0, 0, 2, 2, 0);
  MakeRandom(a[0], 3, 4, SPR_FormatRle, 3);
  MakeRandom(a[1], 2, 2, SPR_FormatAlpha, 4);
  Put(out + "/sprites", 0, [&](file_stream *f) {
    a.WriteDesc(f);
    a.WriteBits(f);
  });
  // A font of two glyphs with their codes.
  font ft;
  for (int i = 0; i < 2; ++i) {
    ft.Glyphs.Add("", SPR_FormatKeyed, 0, 0, 3, 5, 0);
    MakeRandom(ft.Glyphs[i], 3, 5, SPR_FormatKeyed, 20 + i);
  }
  ft.Codes.PushBack(u'A');
  ft.Codes.PushBack(u'B');
  ft.LineHeight = 6;
  ft.UpdateMetrics();
  Put(out + "/font", 0, [&](file_stream *f) { ft.Write(f); });
  // Its character map: UTF-16LE with the byte-order mark, a comment, two lines.
  Put(out + "/charmap", 0, [](file_stream *f) {
    std::string bytes = "\xFF\xFE";
    for (char c : std::string("0x41 0x42 // A B\r\n0x0410\n"))
      bytes += std::string{c, '\0'};
    FileWrite(f, bytes.data(), unsigned(bytes.size()));
  });
  // Two effect tracks: brightness with two keys, submerge with one.
  effect_track_list tracks;
  effect_track bright;
  bright.SetEffect(std::make_unique<brightness_effect>());
  brightness_key k1, k2;
  k1.Time = 0, k1.Value = 10;
  k2.Time = 8, k2.Value = 5120;
  bright.AddKey(k1);
  bright.AddKey(k2);
  bright.SetFlags(TRACK_PingPong << 1);
  tracks.PushBack(bright);
  effect_track sub;
  auto water = std::make_unique<submerge_effect>();
  water->Level = 2, water->Height = 30;
  sub.SetEffect(std::move(water));
  submerge_key k3;
  k3.Time = 3, k3.Level = 9;
  sub.AddKey(k3);
  tracks.PushBack(sub);
  Put(out + "/effects", 0, [&](file_stream *f) { tracks.Write(*f); });
  return 0;
}
