// Writes the seeds of the particle fuzzer (tests/fuzz/corpus/particles/<n>:
// a kind code and a particle or emitter type record, then a kind code and
// an object record of that type, type 3, or of the fuzzer's own types) and
// the particle and emitter type seeds of the type fuzzer
// (tests/fuzz/corpus/types/particle_v1 and emitter_v1 to emitter_v3) and
// two type libraries with chains of emitters (tests/fuzz/corpus/library/
// emitter_chain and emitter_cycle). Built by hand after
// tools/fuzz.sh has run, from the sources it builds the world fuzzers from:
//   clang++-14 -std=c++20 -I. tests/fuzz/make_particle_seeds.cpp tests/world/sample_types.cpp \
//       tests/fuzz/reader_stubs.cpp tests/fuzz/object_stubs.cpp \
//       <engine_sources and object_sources of tools/fuzz.sh> build/fuzz/InterfaceTexts.cpp \
//       build/fuzz/graphics.a -lz
#include "engine/files/file_stream.h"
#include "engine/files/record_io.h"
#include "engine/timer.h"
#include "tests/fuzz/fuzz_particles.h"
#include "tests/world/particles/particle_fixtures.h"
#include "world/particles/particle_object.h"
#include "world/world.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<char> Bytes(const auto &write) {
  file_stream *f = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  write(*f);
  std::vector<char> bytes(FileSize(f));
  FileSeek(f, 0);
  if (!bytes.empty()) FileRead(f, bytes.data(), unsigned(bytes.size()));
  FileClose(f);
  return bytes;
}

void Put(const std::string &dir, const std::string &name, const std::vector<char> &bytes) {
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/" + name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// A kind code and what a writer puts after it.
std::vector<char> Kinded(int32_t kind, const auto &write) {
  return Bytes([&](file_stream &f) {
    WriteI32(&f, kind);
    write(f);
  });
}

} // namespace

int main(int argc, char **argv) {
  std::string out = argc > 1 ? argv[1] : "tests/fuzz/corpus";
  particle_type spark;
  particle_fixtures::FillParticleType(spark, fuzz_particles::FUZZ_FuzzedType);
  spark.ParticleFlags = PF_LifeFromAnimation;
  spark.SetWorker(nullptr);
  emitter_type burst;
  particle_fixtures::FillEmitterType(burst, fuzz_particles::FUZZ_FuzzedType, 1);
  burst.SetWorker(nullptr);
  Put(out + "/types", "particle_v1", Kinded(KIND_Particle, [&](file_stream &f) { spark.Write(f); }));
  const std::vector<char> v3 = Kinded(KIND_Emitter, [&](file_stream &f) { burst.Write(f); });
  Put(out + "/types", "emitter_v3", v3);
  // Version 2 ends before Spin; version 1 also lacks OnTicks (the fifth word
  // after the particle record).
  std::vector<char> v2(v3.begin(), v3.end() - 12);
  v2[4] = 2;
  Put(out + "/types", "emitter_v2", v2);
  const std::size_t particle = Bytes([&](file_stream &f) { burst.particle_type::Write(f); }).size();
  std::vector<char> v1 = v2;
  v1[4] = 1;
  v1.erase(v1.begin() + std::ptrdiff_t(8 + particle + 16), v1.begin() + std::ptrdiff_t(8 + particle + 20));
  Put(out + "/types", "emitter_v1", v1);

  timer_list timers;
  world w(world_services{timers}, 512, 512, 512);
  fuzz_particles::Populate(w);
  w.Types.Add(spark);
  particle_object p;
  p.Init(&spark, fixed(10), fixed(-20), fixed(30), &w);
  p.Velocity.Set(fixed(1), fixed(0), fixed(-1));
  p.Spin.Set(fixed(0), fixed(0), fixed(7));
  Put(out + "/particles", "0", Bytes([&](file_stream &f) {
        WriteI32(&f, KIND_Particle);
        spark.Write(f);
        WriteI32(&f, KIND_Particle);
        p.Write(f);
      }));
  // The fuzzer's own emitter beside a fuzzed particle type.
  emitter_object smoke;
  smoke.Init(w.FindType(2), fixed(0), fixed(0), fixed(0), &w);
  Put(out + "/particles", "1", Bytes([&](file_stream &f) {
        WriteI32(&f, KIND_Particle);
        spark.Write(f);
        WriteI32(&f, KIND_Emitter);
        smoke.Write(f);
      }));
  // A fuzzed emitter type and an emitter of it.
  world other(world_services{timers}, 512, 512, 512);
  fuzz_particles::Populate(other);
  object_type &stored = static_cast<object_type &>(*other.Types.Add(burst));
  emitter_object e;
  e.Init(&stored, fixed(-100), fixed(50), fixed(0), &other);
  e.Spawned = 2;
  Put(out + "/particles", "2", Bytes([&](file_stream &f) {
        WriteI32(&f, KIND_Emitter);
        burst.Write(f);
        WriteI32(&f, KIND_Emitter);
        e.Write(f);
      }));
  // A fuzzed emitter type that spawns its own type, and an emitter of it:
  // the world's object limit stops it.
  emitter_type self;
  particle_fixtures::FillEmitterType(self, fuzz_particles::FUZZ_FuzzedType, fuzz_particles::FUZZ_FuzzedType);
  self.SetWorker(nullptr);
  self.OffTicks = 0;
  self.OnTicks = 1;
  Put(out + "/particles", "3", Bytes([&](file_stream &f) {
        WriteI32(&f, KIND_Emitter);
        self.Write(f);
        WriteI32(&f, KIND_Emitter);
        e.Write(f);
      }));
  // Type libraries: the fuzzer's types with an emitter of emitters (read),
  // and with an emitter of itself (refused).
  for (const auto &[name, spawns] :
       {std::pair<const char *, int32_t>{"emitter_chain", 2},
        std::pair<const char *, int32_t>{"emitter_cycle", fuzz_particles::FUZZ_FuzzedType}}) {
    world made(world_services{timers}, 64, 64, 64);
    fuzz_particles::Populate(made);
    emitter_type chained;
    particle_fixtures::FillEmitterType(chained, fuzz_particles::FUZZ_FuzzedType, spawns);
    chained.SetWorker(nullptr);
    made.Types.Add(chained);
    Put(out + "/library", name, Bytes([&](file_stream &f) { made.Types.Write(f); }));
  }
  return 0;
}
