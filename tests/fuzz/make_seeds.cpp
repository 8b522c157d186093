// Writes the seed corpus of the reader fuzzers from the fixture writers the
// unit tests use: tests/fuzz/corpus/<reader>/<n>. Build:
//   g++ -std=c++20 -I. tests/fuzz/make_seeds.cpp tests/testing/image_writers.cpp \
//       tests/engine/files/zip_fixture.cpp tests/testing/temp_dir.cpp -lz
#include "tests/engine/files/zip_fixture.h"
#include "tests/testing/image_writers.h"

#include <filesystem>
#include <fstream>

using namespace image_fixtures;

static void Put(const std::string &dir, int n, const std::string &bytes) {
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/" + std::to_string(n), std::ios::binary) << bytes;
}

int main(int argc, char **argv) {
  std::string out = argc > 1 ? argv[1] : "tests/fuzz/corpus";
  rgba_image img = Pattern(5, 3);
  indexed_image pal = IndexedPattern(6, 4);
  Put(out + "/bmp", 0, WriteBmp(img, 24));
  Put(out + "/bmp", 1, WriteBmp(img, 32, true));
  // Pixels after a gap that the pixel offset steps over.
  std::string gap = WriteBmp(img, 24);
  gap[10] = 14 + 40 + 2;
  gap.insert(14 + 40, 2, '\0');
  Put(out + "/bmp", 2, gap);
  Put(out + "/dib", 0, WriteBmp(img, 24).substr(14));
  Put(out + "/tga", 0, WriteTga(img, 24, false, false, "id"));
  Put(out + "/tga", 1, WriteTga(img, 32, true, true));
  Put(out + "/pcx", 0, WritePcx(pal));
  Put(out + "/pcx", 1, WritePcxRgb(img, 6));
  Put(out + "/psd", 0, WritePsd(img, 3, false));
  Put(out + "/psd", 1, WritePsd(img, 4, true));
  Put(out + "/gif", 0, WriteGif(pal));
  Put(out + "/gif", 1, WriteGif(IndexedPattern(40, 30), 50));
  // The layouts of other tools: extensions before the image, small and local
  // tables, interlaced rows, an image placed on a larger screen.
  indexed_image four = pal;
  for (uint8_t &i : four.Index)
    i &= 3;
  Put(out + "/gif", 2,
      WriteGif(four, {.ClearEvery = 7,
                      .TableBits = 2,
                      .Interlaced = true,
                      .Gif89 = true,
                      .Extensions = GifExtension(0xF9, std::string("\x01\x00\x00\x02", 4)) +
                                    GifExtension(0xFE, "comment")}));
  Put(out + "/gif", 3,
      WriteGif(four, {.TableBits = 3, .LocalTable = true, .ScreenW = 9, .ScreenH = 6, .Left = 2, .Top = 1}));
  // PackBits rows ending in the 0x80 that some writers add.
  std::string nops = WritePsd(Pattern(2, 1), 3, false);
  nops.resize(nops.size() - 6);
  nops.back() = 1;
  for (int row = 0; row < 3; ++row)
    Put16BE(nops, 4);
  for (int row = 0; row < 3; ++row)
    nops += std::string{char(0xFF), char(0x10 * row), char(0x80), char(0x80)};
  Put(out + "/psd", 2, nops);
  // flc: width, height, sub-chunk count, then a palette, a copy and a delta.
  std::string flc = {char(4), char(2), char(3), char(0)};
  std::string palette = {char(1), char(0), char(0),   char(2),   char(9),
                         char(9), char(9), char(200), char(100), char(50)};
  auto sub = [](int type, const std::string &d) {
    std::string s;
    Put32LE(s, uint32_t(6 + d.size()));
    Put16LE(s, uint32_t(type));
    return s + d;
  };
  flc += sub(4, palette) + sub(16, std::string(8, '\1')) +
         sub(12, std::string("\x00\x00\x01\x00\x01\x00\x02\x05\x06", 9));
  Put(out + "/flc", 0, flc);

  // Archives: stored and deflated entries with a comment, an entry whose
  // sizes follow its data, and local headers with no directory.
  using zip_fixture::item;
  Put(out + "/zip", 0,
      zip_fixture::Build({item("data\\a.txt", "hello"), item("b.bin", std::string(300, 'b'), true)},
                         "level"));
  item described("scripts/Interface.lua", "-- menu\n-- menu\n", true);
  described.Descriptor = true;
  Put(out + "/zip", 1, zip_fixture::Build({described, item("empty", "")}));
  Put(out + "/zip", 2, zip_fixture::Build({item("x", "one"), item("y", "two", true)}, "", false));

  // config.ini and a text table: UTF-16LE with its byte-order mark.
  auto utf16 = [](const std::string &ascii) {
    std::string bytes = "\xFF\xFE";
    for (char c : ascii)
      bytes += std::string{c, '\0'};
    return bytes;
  };
  Put(out + "/config", 0,
      utf16("Console.MinLevel = 0\r\nConsole.MaxLevel = 4; Video.WindowMode = on // note\r\n"
            "Video.ScreenWidth = 1024\r\nAudio.SoundVolume = 80\r\nLanguage = russian\r\n"));
  Put(out + "/text", 0, utf16("\"New game\" \"Load\\n\" \"\\c<255 0 0>Red\" \"open"));
  return 0;
}
