// The world's per-step work: the fog decay of one side over a map of the
// standard size (512 x 512 cells and the border), which every side does on
// every eighth world step.
#include <benchmark/benchmark.h>

#include "world/sides/fog_map.h"

namespace {

// The standard world is 8192 px wide: 512 cells of 16 px.
constexpr int WORLD_StandardCells = 512;

void BM_DecayFogPerSide(benchmark::State &state) {
  fog_map m(WORLD_StandardCells, WORLD_StandardCells);
  // Fog as play leaves it: revealed discs all over, some permanent cells.
  for (int i = 0; i < 400; ++i)
    m.Reveal((i * 977) % 8192 - 4096, (i * 1663) % 8192 - 4096, i % 12);
  for (int i = 0; i < m.Stride() * m.Rows(); i += 97)
    m.Cells()[i] |= FOG_Permanent;
  for (auto _ : state) {
    m.Decay();
    benchmark::DoNotOptimize(m.Cells());
    benchmark::ClobberMemory();
  }
  const double bytes = static_cast<double>(m.Stride()) * m.Rows();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_DecayFogPerSide)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
