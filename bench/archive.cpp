// Reading a large archive: every entry through archive::OpenEntry against a
// bare raw inflate of the same deflate streams (read from the same file),
// side by side in one run; and the time to open an archive of 10,000 entries.
#include "engine/files/archive.h"
#include "bench/deflate_streams.h"
#include "platform/host_file.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

std::string TempArchivePath(const char *tag) {
  const char *base = std::getenv("TMPDIR");
  return std::string(base && *base ? base : "/tmp") + "/tarmo-bench-" + tag + "-" + std::to_string(getpid()) +
         ".arh";
}

// Text-like data that deflates to roughly a third, of varied sizes.
std::string EntryData(std::mt19937 &gen) {
  static const char *words[] = {"sprite ", "unit ",      "weapon ", "level ", "texture ", "0x1F40 ",
                                "\r\n",    "behaviour ", "path ",   "12345 ", "effect ",  "track "};
  std::size_t size = 256 + gen() % 3800;
  if (gen() % 50 == 0) size += 60000; // now and then a large one
  std::string out;
  while (out.size() < size) {
    out += words[gen() % 12];
    if (gen() % 7 == 0) out += static_cast<char>(gen());
  }
  out.resize(size);
  return out;
}

// Builds the archive through the program's own writer.
std::string MakeArchive(const char *tag, int entries) {
  std::string path = TempArchivePath(tag);
  std::remove(path.c_str());
  std::mt19937 gen(42);
  archive a(path.c_str());
  for (int i = 0; i < entries; ++i) {
    std::string name = "DATA/SPRITES/ENTRY" + std::to_string(i) + ".BIN";
    std::string data = EntryData(gen);
    archive_entry *e = a.CreateEntry(name.c_str(), 0, true);
    a.WriteEntry(e, data.data(), static_cast<unsigned>(data.size()));
  }
  a.Flush();
  return path;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

void BM_ReadEveryEntryVsRawInflate(benchmark::State &state) {
  static std::string path = MakeArchive("read", 3000);
  static std::vector<raw_stream> streams = StreamsOf(path);
  std::vector<std::string> names;
  {
    archive a(path.c_str());
    for (const archive_entry *e = a.FirstEntry(); e; e = e->Next)
      names.push_back(e->Name);
  }
  std::uint64_t bytes = 0;
  for (const raw_stream &s : streams)
    bytes += s.Size;

  // The reference reads into buffers sized once for the largest stream, as
  // the reader does with its input buffer: no zero-filling on the way.
  std::size_t maxPacked = 1, maxSize = 1;
  for (const raw_stream &s : streams) {
    maxPacked = std::max<std::size_t>(maxPacked, s.Packed);
    maxSize = std::max<std::size_t>(maxSize, s.Size);
  }
  std::unique_ptr<unsigned char[]> in(new unsigned char[maxPacked]), out(new unsigned char[maxSize]);

  int fd = platform::HostOpen(path.c_str(), platform::HOST_Read);
  z_stream z{};
  inflateInit2(&z, -15);
  std::vector<unsigned char *> kept(streams.size());
  double ours = 0, raw = 0, rawReused = 0;
  // The program's reader: a fresh archive, every entry opened in turn.
  auto readOurs = [&] {
    auto *a = new archive(path.c_str());
    auto t0 = std::chrono::steady_clock::now();
    for (const std::string &name : names)
      benchmark::DoNotOptimize(a->OpenEntry(name.c_str()));
    auto t1 = std::chrono::steady_clock::now();
    delete a;
    return Seconds(t0, t1);
  };
  // The reference: read each stream and inflate it into a block of its own,
  // kept until the pass ends as the working copies are; nothing else.
  auto readRaw = [&] {
    auto t0 = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < streams.size(); ++i) {
      const raw_stream &s = streams[i];
      kept[i] = new unsigned char[s.Size];
      platform::HostReadAt(fd, s.Offset, in.get(), s.Packed);
      inflateReset(&z);
      z.next_in = in.get();
      z.avail_in = s.Packed;
      z.next_out = kept[i];
      z.avail_out = s.Size;
      benchmark::DoNotOptimize(inflate(&z, Z_FINISH));
    }
    auto t1 = std::chrono::steady_clock::now();
    for (unsigned char *block : kept)
      delete[] block;
    return Seconds(t0, t1);
  };
  // The same into one reused buffer (the data is dropped at once).
  auto readRawReused = [&] {
    auto t0 = std::chrono::steady_clock::now();
    for (const raw_stream &s : streams) {
      platform::HostReadAt(fd, s.Offset, in.get(), s.Packed);
      inflateReset(&z);
      z.next_in = in.get();
      z.avail_in = s.Packed;
      z.next_out = out.get();
      z.avail_out = s.Size;
      benchmark::DoNotOptimize(inflate(&z, Z_FINISH));
    }
    return Seconds(t0, std::chrono::steady_clock::now());
  };
  int turn = 0;
  for (auto _ : state) {
    // The three take turns at going first, so none gains from the order.
    for (int k = 0; k < 3; ++k) {
      switch ((turn + k) % 3) {
      case 0:
        ours += readOurs();
        break;
      case 1:
        raw += readRaw();
        break;
      case 2:
        rawReused += readRawReused();
        break;
      }
    }
    ++turn;
  }
  inflateEnd(&z);
  platform::HostClose(fd);
  state.counters["entries"] = static_cast<double>(names.size());
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["openentry_ms"] = ours * 1000 / static_cast<double>(state.iterations());
  state.counters["raw_inflate_ms"] = raw * 1000 / static_cast<double>(state.iterations());
  state.counters["raw_reused_ms"] = rawReused * 1000 / static_cast<double>(state.iterations());
  // Speed of the program's reader as a fraction of raw inflate (goal >= 0.95).
  state.counters["speed_ratio"] = raw / ours;
  state.counters["speed_ratio_reused"] = rawReused / ours;
}
BENCHMARK(BM_ReadEveryEntryVsRawInflate)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_OpenArchiveOf10000Entries(benchmark::State &state) {
  static std::string path = MakeArchive("open", 10000);
  for (auto _ : state) {
    archive a(path.c_str());
    benchmark::DoNotOptimize(a.EntryCount());
  }
}
BENCHMARK(BM_OpenArchiveOf10000Entries)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(TempArchivePath("read").c_str());
  std::remove(TempArchivePath("open").c_str());
  return 0;
}
