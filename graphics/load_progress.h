#pragma once
// Progress of long loads, reported in nested ranges to the loading screen's
// indicator, which lives above the graphics: its owner installs it here
// while it exists. Without one, reports go nowhere.
class load_progress {
public:
  virtual ~load_progress() = default;
  // Opens a range of pct percent of the enclosing one.
  virtual void PushRange(float pct) = 0;
  // Fills and closes the innermost range.
  virtual void PopRange() = 0;
};

// The installed indicator (not owned; its owner removes it, null, before it
// goes), or null.
load_progress *LoadProgress();
void SetLoadProgress(load_progress *progress);

// To the installed indicator, if any.
void ProgressPushRange(float pct);
void ProgressPopRange();

// One share of the loading bar: opened now, filled and closed when it goes
// (on every path, so that a failed load leaves no range open behind it).
class progress_share {
public:
  explicit progress_share(float pct) { ProgressPushRange(pct); }
  ~progress_share() { ProgressPopRange(); }
  progress_share(const progress_share &) = delete;
  progress_share &operator=(const progress_share &) = delete;
};
