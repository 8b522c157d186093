/*
 * Builds zip archives in memory for tests and reads archives back with Python's zipfile as an
 * independent check. Build turns a list of items into local records and, unless told otherwise,
 * adds the central directory and end record. Items can override the stored checksum and sizes, so
 * an archive may deliberately disagree with its data. PythonListing runs a small script through
 * RunPython and returns what it prints.
 */
#include "tests/engine/files/zip_fixture.h"

#include "tests/testing/byte_writers.h"
#include "tests/testing/temp_dir.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>

using testing_support::AppendU16;
using testing_support::AppendU32;

namespace zip_fixture {

std::string Deflate(const std::string &data) {
  z_stream z{};
  // The negative window size asks for raw deflate data without the zlib header and trailer, which
  // is the form zip entries hold.
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives the worst-case size, so a single call with Z_FINISH can complete; the
  // string is then cut to the bytes produced.
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef *>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::uint32_t Crc32(const std::string &data) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef *>(data.data()), static_cast<uInt>(data.size())));
}

std::string Build(const std::vector<item> &items, const std::string &comment, bool central) {
  std::string out, dir;
  for (const item &it : items) {
    std::string payload = it.Deflate ? Deflate(it.Data) : it.Data;
    // An override changes only the recorded number; the payload still comes from the item's Data.
    std::uint32_t crc = it.Crc.value_or(Crc32(it.Data));
    std::uint32_t packed = it.Compressed.value_or(static_cast<std::uint32_t>(payload.size()));
    std::uint32_t size = it.Uncompressed.value_or(static_cast<std::uint32_t>(it.Data.size()));
    std::uint16_t flags = static_cast<std::uint16_t>(it.Flags | (it.Descriptor ? 8 : 0));
    std::uint16_t method = it.Deflate ? 8 : 0;
    // Taken before the local header is appended, because the central record must point at that
    // header's first byte.
    std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    AppendU32(out, 0x04034B50);
    AppendU16(out, 20);
    AppendU16(out, flags);
    AppendU16(out, method);
    AppendU16(out, 0x6000);
    AppendU16(out, it.Date);
    // With a descriptor the checksum and sizes are zero here and follow the payload instead; the
    // central record holds the real values either way.
    AppendU32(out, it.Descriptor ? 0 : crc);
    AppendU32(out, it.Descriptor ? 0 : packed);
    AppendU32(out, it.Descriptor ? 0 : size);
    AppendU16(out, static_cast<std::uint32_t>(it.Name.size()));
    AppendU16(out, static_cast<std::uint32_t>(it.Extra.size()));
    out += it.Name + it.Extra + payload;
    if (it.Descriptor) {
      AppendU32(out, 0x08074B50);
      AppendU32(out, crc);
      AppendU32(out, packed);
      AppendU32(out, size);
    }
    AppendU32(dir, 0x02014B50);
    AppendU16(dir, 20);
    AppendU16(dir, 20);
    AppendU16(dir, flags);
    AppendU16(dir, method);
    AppendU16(dir, 0x6000);
    AppendU16(dir, it.Date);
    AppendU32(dir, crc);
    AppendU32(dir, packed);
    AppendU32(dir, size);
    AppendU16(dir, static_cast<std::uint32_t>(it.Name.size()));
    // The central record has no extra field, so an item's Extra appears only in its local header.
    AppendU16(dir, 0);
    AppendU16(dir, 0);
    AppendU16(dir, 0);
    AppendU16(dir, 0);
    AppendU32(dir, 0);
    AppendU32(dir, offset);
    dir += it.Name;
  }
  if (!central) return out;
  // Measured before dir is appended, so it marks where the directory starts.
  std::uint32_t dirOffset = static_cast<std::uint32_t>(out.size());
  out += dir;
  AppendU32(out, 0x06054B50);
  AppendU16(out, 0);
  AppendU16(out, 0);
  AppendU16(out, static_cast<std::uint32_t>(items.size()));
  AppendU16(out, static_cast<std::uint32_t>(items.size()));
  AppendU32(out, static_cast<std::uint32_t>(dir.size()));
  AppendU32(out, dirOffset);
  AppendU16(out, static_cast<std::uint32_t>(comment.size()));
  out += comment;
  return out;
}

// The arguments reach the shell as given, so the caller does any quoting. A script that exits with
// a nonzero status gives the failure marker instead of its output.
std::string RunPython(const std::string &script, const std::string &args) {
  testing_support::temp_dir dir;
  std::string file = dir.File("script.py");
  if (!testing_support::WriteFileBytes(file, script)) return "<failed>";
  std::string command = "python3 " + file + " " + args;
  FILE *p = popen(command.c_str(), "r");
  if (!p) return "<failed>";
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0)
    out.append(buf, n);
  return pclose(p) == 0 ? out : "<failed>";
}

// The script catches its own exceptions and prints them, so an unreadable archive yields a line
// starting with error rather than the failure marker. Contents are printed in hex, which keeps
// binary data on one line per entry.
std::string PythonListing(const std::string &path) {
  static const char *script = R"(import sys, zipfile
try:
    with zipfile.ZipFile(sys.argv[1]) as z:
        bad = z.testzip()
        if bad is not None:
            print('bad crc', bad)
        for info in z.infolist():
            print(info.filename + '=' + z.read(info).hex())
        if z.comment:
            print('comment=' + str(len(z.comment)))
except Exception as e:
    print('error', e)
)";
  return RunPython(script, "'" + path + "'");
}

} // namespace zip_fixture
