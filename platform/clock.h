#pragma once
// The program's clocks: a high-resolution counter with its frequency (in
// place of the performance counter) and a millisecond time (in place of
// timeGetTime). Tests replace both with a fake clock they advance by hand.
#include <cstdint>

int64_t PlatformCounter();
int64_t PlatformFrequency();
uint32_t PlatformTimeMs();

namespace platform {

// While one exists, every clock reads from it. Counter frequency is
// 1,000,000 (microseconds); the millisecond time is the counter / 1000.
class fake_clock {
public:
  explicit fake_clock(int64_t startMicroseconds = 0);
  ~fake_clock();
  fake_clock(const fake_clock &) = delete;
  fake_clock &operator=(const fake_clock &) = delete;

  void AdvanceMicroseconds(int64_t us) { Now += us; }
  void AdvanceMs(int64_t ms) { Now += ms * 1000; }
  void SetMicroseconds(int64_t us) { Now = us; }
  int64_t Microseconds() const { return Now; }

private:
  int64_t Now;
  fake_clock *Previous;
};

} // namespace platform
