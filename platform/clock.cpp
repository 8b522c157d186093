/*
 * Takes counter, frequency and millisecond time from CLOCK_MONOTONIC, or from the newest
 * fake_clock while ActiveFake is set.
 */
#include "platform/clock.h"

#include <time.h>

namespace {
platform::fake_clock *ActiveFake = nullptr;
constexpr int64_t CLOCK_FakeFrequency = 1000000;
constexpr int64_t CLOCK_RealFrequency = 1000000000;

int64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
} // namespace

int64_t PlatformCounter() {
  return ActiveFake ? ActiveFake->Microseconds() : MonotonicNs();
}

int64_t PlatformFrequency() {
  return ActiveFake ? CLOCK_FakeFrequency : CLOCK_RealFrequency;
}

// Cut to 32 bits, the time wraps after about 49.7 days.
uint32_t PlatformTimeMs() {
  if (ActiveFake) return static_cast<uint32_t>(ActiveFake->Microseconds() / 1000);
  return static_cast<uint32_t>(MonotonicNs() / 1000000);
}

namespace platform {

// Fakes nest: each destructor brings back Previous, so the newest must be destroyed first.
fake_clock::fake_clock(int64_t startMicroseconds) : Now(startMicroseconds), Previous(ActiveFake) {
  ActiveFake = this;
}

fake_clock::~fake_clock() {
  ActiveFake = Previous;
}

} // namespace platform
