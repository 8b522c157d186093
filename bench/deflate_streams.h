#pragma once
// Where the deflate streams of an archive's entries lie in its file, for
// the benchmarks that inflate them bare beside the program's own reader.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/archive.h"
#include "platform/host_file.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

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

// Reads and inflates every stream from the open file into a block of its
// own, appended to kept (z: a raw inflate stream); answers the bytes made.
inline std::uint64_t InflateStreams(int fd, z_stream &z, const std::vector<raw_stream> &streams,
                                    std::vector<std::unique_ptr<unsigned char[]>> &kept) {
  std::uint64_t bytes = 0;
  for (const raw_stream &s : streams) {
    std::unique_ptr<unsigned char[]> in(new unsigned char[s.Packed]);
    kept.emplace_back(new unsigned char[s.Size]);
    platform::HostReadAt(fd, s.Offset, in.get(), s.Packed);
    inflateReset(&z);
    z.next_in = in.get();
    z.avail_in = s.Packed;
    z.next_out = kept.back().get();
    z.avail_out = s.Size;
    benchmark::DoNotOptimize(inflate(&z, Z_FINISH));
    bytes += s.Size;
  }
  return bytes;
}
