// Writes the seed corpus of the image reader fuzzers from the fixture
// writers the unit tests use: tests/fuzz/corpus/<reader>/<n>. Build:
//   g++ -std=c++20 -I. tests/fuzz/make_seeds.cpp tests/testing/image_writers.cpp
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
  Put(out + "/dib", 0, WriteBmp(img, 24).substr(14));
  Put(out + "/tga", 0, WriteTga(img, 24, false, false, "id"));
  Put(out + "/tga", 1, WriteTga(img, 32, true, true));
  Put(out + "/pcx", 0, WritePcx(pal));
  Put(out + "/pcx", 1, WritePcxRgb(img, 6));
  Put(out + "/psd", 0, WritePsd(img, 3, false));
  Put(out + "/psd", 1, WritePsd(img, 4, true));
  Put(out + "/gif", 0, WriteGif(pal));
  Put(out + "/gif", 1, WriteGif(IndexedPattern(40, 30), 50));
  // flc: width, height, sub-chunk count, then a palette, a copy and a delta.
  std::string flc = {char(4), char(2), char(3), char(0)};
  std::string palette = {char(1), char(0), char(0), char(2), char(9), char(9), char(9), char(200), char(100), char(50)};
  auto sub = [](int type, const std::string &d) {
    std::string s;
    Put32LE(s, uint32_t(6 + d.size()));
    Put16LE(s, uint32_t(type));
    return s + d;
  };
  flc += sub(4, palette) + sub(16, std::string(8, '\1')) + sub(12, std::string("\x00\x00\x01\x00\x01\x00\x02\x05\x06", 9));
  Put(out + "/flc", 0, flc);
  return 0;
}
