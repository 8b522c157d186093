#include "tests/play/frame_pictures.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <zlib.h>

#include "graphics/display_format.h"
#include "tests/testing/build_dirs.h"
#include "tests/testing/temp_dir.h"

namespace fs = std::filesystem;

namespace play {

namespace {

void PutBig32(std::string &out, uint32_t v) {
  out += char(v >> 24);
  out += char(v >> 16);
  out += char(v >> 8);
  out += char(v);
}

void Chunk(std::string &png, const char *type, const std::string &data) {
  PutBig32(png, uint32_t(data.size()));
  std::string body = std::string(type, 4) + data;
  png += body;
  PutBig32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef *>(body.data()), uInt(body.size()))));
}

} // namespace

std::vector<uint8_t> FrameRgb(const std::vector<uint16_t> &frame) {
  std::vector<uint8_t> rgb(frame.size() * 3);
  for (std::size_t i = 0; i < frame.size(); ++i)
    DisplayFormat().Components(frame[i], rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
  return rgb;
}

bool WritePng(const std::string &path, const std::vector<uint8_t> &rgb, int width, int height) {
  if (rgb.size() != std::size_t(width) * height * 3) return false;
  std::string raw;
  raw.reserve((std::size_t(width) * 3 + 1) * height);
  for (int y = 0; y < height; ++y) {
    raw += '\0'; // no filter
    raw.append(reinterpret_cast<const char *>(&rgb[std::size_t(y) * width * 3]), std::size_t(width) * 3);
  }
  uLongf packedSize = compressBound(uLong(raw.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
                reinterpret_cast<const Bytef *>(raw.data()), uLong(raw.size()), 9) != Z_OK)
    return false;
  packed.resize(packedSize);
  std::string header;
  PutBig32(header, uint32_t(width));
  PutBig32(header, uint32_t(height));
  header += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter, no interlace
  std::string png = "\x89PNG\r\n\x1a\n";
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", "");
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  return testing_support::WriteFileBytes(path, png);
}

uint64_t Fingerprint(const std::vector<uint8_t> &rgb, int width, int height) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint8_t b) {
    h ^= b;
    h *= 1099511628211ull;
  };
  for (int v : {width, height})
    for (int s = 0; s < 32; s += 8)
      mix(uint8_t(v >> s));
  for (uint8_t b : rgb)
    mix(b);
  return h;
}

::testing::AssertionResult MatchesGolden(const std::string &name, const std::vector<uint16_t> &frame,
                                         int width, int height) {
  if (frame.size() != std::size_t(width) * height)
    return ::testing::AssertionFailure() << "the frame holds " << frame.size() << " pixels";
  const std::vector<uint8_t> rgb = FrameRgb(frame);
  char line[64];
  std::snprintf(line, sizeof line, "%dx%d %016llx\n", width, height,
                static_cast<unsigned long long>(Fingerprint(rgb, width, height)));
  const fs::path golden = fs::path(testing_support::SourceDir()) / "tests/play/golden" / (name + ".txt");
  if (std::getenv("TARMO_UPDATE_GOLDEN")) {
    std::error_code ec;
    fs::create_directories(golden.parent_path(), ec);
    if (!testing_support::WriteFileBytes(golden.string(), line))
      return ::testing::AssertionFailure() << "cannot write " << golden;
    return ::testing::AssertionSuccess();
  }
  const std::string stored = testing_support::ReadFileBytes(golden.string());
  if (stored == line) return ::testing::AssertionSuccess();
  const fs::path out = fs::path(testing_support::BinaryDir()) / "play_golden" / (name + ".png");
  WritePng(out.string(), rgb, width, height);
  return ::testing::AssertionFailure()
         << "the frame " << line << "differs from " << golden << " (" << (stored.empty() ? "missing" : stored)
         << "); it is in " << out
         << " (when the change is meant, for instance new pictures, set TARMO_UPDATE_GOLDEN=1 to take it)";
}

} // namespace play
