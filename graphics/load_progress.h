#pragma once
// Progress of long loads, reported in nested ranges to the loading screen's
// indicator. The dialog layer installs the indicator's two operations; until
// then reports go nowhere.
struct load_progress {
  // Opens a range of pct percent of the enclosing one.
  void (*PushRange)(float pct) = nullptr;
  // Fills and closes the innermost range.
  void (*PopRange)() = nullptr;
};

void SetLoadProgress(const load_progress &progress);
void ProgressPushRange(float pct);
void ProgressPopRange();
