#pragma once
// Where the deflate streams of an archive's entries lie in its file, for
// the benchmarks that inflate them bare beside the program's own reader.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/files/archive.h"
#include "platform/host_file.h"

struct raw_stream {
  std::uint64_t Offset;
  std::uint32_t Packed, Size;
};

// Every deflated entry's stream, from the local headers.
inline std::vector<raw_stream> StreamsOf(const std::string &path) {
  archive a(path.c_str());
  int fd = platform::HostOpen(path.c_str(), platform::HOST_Read);
  std::vector<raw_stream> out;
  for (const archive_entry *e = a.FirstEntry(); e; e = e->Next) {
    unsigned char h[30];
    platform::HostReadAt(fd, e->LocalHeaderOffset, h, 30);
    std::uint64_t start = e->LocalHeaderOffset + 30 + (h[26] | h[27] << 8) + (h[28] | h[29] << 8);
    if (e->Method == ZIP_Deflated) out.push_back({start, e->CompressedSize, e->UncompressedSize});
  }
  platform::HostClose(fd);
  return out;
}
