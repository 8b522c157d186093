#pragma once
// The loading bar. While a level or a save game loads the program does not
// return to its main loop, so long operations report how far they are and
// the indicator keeps the loading screen alive: whenever the overall value
// has moved by at least one percent (and when it reaches the end) it
// queues the loading background and one frame of the bar animation and
// runs the application's render step itself. Progress is reported in
// nested ranges, so that each step and sub-step counts from 0 to 100 % of
// its own share without knowing the whole. The pictures are the shell's,
// chosen through the dialog system (ProgressFirst, ProgressLast,
// ProgressBackground).
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/load_progress.h"

class dialog_system;
class renderer;

// Where the indicator draws and how it shows the frame: the display's
// renderer and size, and the application's render step (the dialog layer's
// draw pass and the present).
class progress_output {
public:
  virtual ~progress_output() = default;
  // Null without a display.
  virtual renderer *Target() = 0;
  virtual int ScreenWidth() = 0;
  virtual int ScreenHeight() = 0;
  virtual void Render() = 0;
};

// The loaders of the lower layers reach it as the load_progress their
// owner hands them (graphics_services::Progress).
class progress_indicator : public load_progress {
public:
  static constexpr int PROGRESS_TextSize = 128;
  // The bar stands this far above the bottom of the screen.
  static constexpr int PROGRESS_BarLift = 90;

  struct range {
    float Min, Max;
  };

  explicit progress_indicator(dialog_system &dialogs) : Dialogs(dialogs) {}
  progress_indicator(const progress_indicator &) = delete;
  progress_indicator &operator=(const progress_indicator &) = delete;

  void SetOutput(std::unique_ptr<progress_output> output) { Output = std::move(output); }

  // Value = the innermost range at pct percent; then Redraw.
  void SetPercent(float pct);
  // Opens a range of pct percent of the innermost one from Value, cut at
  // its end.
  void PushRange(float pct) override;
  // Fills the innermost range and closes it; the outermost range is filled
  // but never closed.
  void PopRange() override;
  // Keeps a caption (at most PROGRESS_TextSize - 1 units; it is not drawn), then
  // SetPercent.
  void SetText(const char16_t *text, float pct);
  // The same from the program's code page.
  void SetTextAnsi(const char *text, float pct);
  // An empty caption at 0 % of the innermost range; the ranges stay.
  void Reset();
  // Draws and shows the loading screen when Value moved by one percent or
  // more since the last time (or reached the end), the indicator is enabled
  // and the bar's pictures are set.
  void Redraw();
  // The bank index of the bar frame shown at Value: the first frame at 0 %,
  // the last at 100 %.
  int FrameIndex() const;

  float Value() const { return Current; }
  float LastDrawn() const { return Drawn; }
  const std::vector<range> &Ranges() const { return Stack; }
  const char16_t *Text() const { return Caption; }

  // Nonzero while a level or a save game loads; only then is anything drawn.
  int Enabled = 0;

private:
  dialog_system &Dialogs;
  std::unique_ptr<progress_output> Output;
  // Never empty: the outermost range {0, 100} stays.
  std::vector<range> Stack{{0.0f, 100.0f}};
  float Current = 0;
  float Drawn = 0;
  char16_t Caption[PROGRESS_TextSize] = {};
};
