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
