#pragma once
// Small ZIP files made byte by byte for the archive tests, and Python's
// zipfile for making and checking standard ones.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zip_fixture {

struct item {
  item(std::string name, std::string data, bool deflate = false)
      : Name(std::move(name)), Data(std::move(data)), Deflate(deflate) {}
  std::string Name;
  std::string Data;
  bool Deflate = false;
  std::uint16_t Flags = 0;
  bool Descriptor = false;                        // sizes and CRC follow the data (flag bit 3)
  std::uint16_t Date = (40 << 9) | (5 << 5) | 17; // 2020, month 5 stored, day 17
  // Values written in place of the true ones, in both headers.
  std::optional<std::uint32_t> Crc, Compressed, Uncompressed;
  std::string Extra;
};

// Raw deflate of the bytes.
std::string Deflate(const std::string &data);
std::uint32_t Crc32(const std::string &data);
// A complete archive; without a central directory only local headers.
std::string Build(const std::vector<item> &items, const std::string &comment = "", bool central = true);

// Runs a Python 3 script with the arguments; answers its standard output,
// or "<failed>" when it did not exit with 0.
std::string RunPython(const std::string &script, const std::string &args);

// Python's view of an archive: "name=hexdata" per line, sorted by directory
// order, or an error text. The check includes every CRC.
std::string PythonListing(const std::string &path);

} // namespace zip_fixture
