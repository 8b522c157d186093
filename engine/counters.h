#pragma once
// Steps of the game's counters (tick counts, timers, tries, delays), which a
// saved record may set to any value: none of them overflows. A held counter
// stops at the end it runs into, for counts compared with a bound or with
// 0; a wrapped one goes on from the other end, for counts whose periodic
// use is modulo a power of two and so keeps its rhythm across the wrap.
#include <cstdint>

constexpr int32_t HeldIncrement(int32_t v) {
  return v == INT32_MAX ? v : v + 1;
}
constexpr int32_t HeldDecrement(int32_t v) {
  return v == INT32_MIN ? v : v - 1;
}
constexpr int32_t WrappedIncrement(int32_t v) {
  return static_cast<int32_t>(static_cast<uint32_t>(v) + 1u);
}
