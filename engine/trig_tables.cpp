#include "engine/trig_tables.h"

#include <cmath>

int32_t SineTable[256];
int32_t CosineTable[256];

namespace {
// Slightly below 2 pi / 256; the angle is accumulated step by step in
// extended precision, so the tables come out the same on every run.
constexpr long double TRIG_Step = 0.02454369260546875L;
} // namespace

void BuildTrigTables() {
  long double a = 0.0L;
  for (int i = 0; i < 256; ++i) {
    SineTable[i] = static_cast<int32_t>(sinl(a) * 256.0L);
    a = a + TRIG_Step;
  }
  a = 0.0L;
  for (int i = 0; i < 256; ++i) {
    CosineTable[i] = static_cast<int32_t>(cosl(a) * 256.0L);
    a = a + TRIG_Step;
  }
}

fixed ViewExtent(int w, int h) {
  int32_t q = static_cast<int32_t>(static_cast<uint32_t>(w) * uint32_t(w) + uint32_t(h) * uint32_t(h)) / 3;
  double t = std::atan(static_cast<double>(h) / static_cast<double>(w));
  double r = std::sin(t + 0.5235987755982989) * std::sqrt(static_cast<double>(q)) * 256.0;
  return fixed::FromRaw(static_cast<int32_t>(r));
}
