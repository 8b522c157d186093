#pragma once
// Progress of long loads, reported in nested ranges to the loading screen's
// indicator, which lives above the graphics: the loaders are handed it
// (graphics_services). Without one, reports go nowhere.
class load_progress {
public:
  virtual ~load_progress() = default;
  // Opens a range of pct percent of the enclosing one.
  virtual void PushRange(float pct) = 0;
  // Fills and closes the innermost range.
  virtual void PopRange() = 0;
};

// A range of pct percent of the enclosing one, open for the life of the
// object; nothing without an indicator.
class progress_range {
public:
  progress_range(load_progress *progress, float pct) : Progress(progress) {
    if (Progress) Progress->PushRange(pct);
  }
  ~progress_range() {
    if (Progress) Progress->PopRange();
  }
  progress_range(const progress_range &) = delete;
  progress_range &operator=(const progress_range &) = delete;

private:
  load_progress *Progress;
};
