/*
 * Maps nested percentages onto one overall value and redraws the loading screen as it moves. A
 * caller pushes a range, reports 0 to 100 inside it and pops it; each report sets Current and then
 * calls Redraw.
 */
#include "dialogs/progress_indicator.h"

#include <algorithm>
#include <cmath>

#include "dialogs/dialog_system.h"
#include "engine/text/codepage.h"
#include "graphics/renderer.h"

namespace {
// The loaders' own arithmetic is single precision.
constexpr float PROGRESS_Percent = 0.01f;
} // namespace

void progress_indicator::SetPercent(float pct) {
  const range &r = Stack.back();
  Current = (r.Max - r.Min) * pct * PROGRESS_Percent + r.Min;
  Redraw();
}

void progress_indicator::PushRange(float pct) {
  const range &r = Stack.back();
  // With the range {0, 100} and Current at 20, pushing 50 gives {20, 70}, where SetPercent(50)
  // lands on 45. This comes before push_back, which may move the storage r refers to.
  const float end = std::min((r.Max - r.Min) * PROGRESS_Percent * pct + Current, r.Max);
  Stack.push_back({Current, end});
}

void progress_indicator::PopRange() {
  // Filled before it is closed, so the next range pushed starts where this one ended.
  SetPercent(100.0f);
  if (Stack.size() > 1) Stack.pop_back();
}

void progress_indicator::SetText(const char16_t *text, float pct) {
  std::size_t n = 0;
  for (; text && n < PROGRESS_TextSize - 1 && text[n]; ++n)
    Caption[n] = text[n];
  Caption[n] = 0;
  SetPercent(pct);
}

void progress_indicator::SetTextAnsi(const char *text, float pct) {
  const std::u16string wide = CodePageToUtf16(text ? text : "", PROGRESS_TextSize);
  SetText(wide.c_str(), pct);
}

void progress_indicator::Reset() {
  SetTextAnsi("", 0.0f);
}

int progress_indicator::FrameIndex() const {
  const int first = Dialogs.ProgressFirst, last = Dialogs.ProgressLast;
  // With first 10, last 20 and Current 55, 5.5 steps floor to 5, giving frame 15. A last below
  // first counts downwards, hence the min and max in the clamp.
  const double steps = std::floor((double(last) - first) * Current / 100.0);
  return static_cast<int>(
      std::clamp(first + steps, double(std::min(first, last)), double(std::max(first, last))));
}

void progress_indicator::Redraw() {
  // The end is always shown, however small the last step to it.
  const bool end = Current >= 100.0f && Drawn < 100.0f;
  if (std::fabs(Current - Drawn) < 1.0f && !end) return;
  // Recorded before the checks below, so progress made while disabled already counts as drawn.
  Drawn = Current;
  if (!Enabled || Dialogs.ProgressFirst == 0 || Dialogs.ProgressLast == 0 || !Output) return;
  renderer *target = Output->Target();
  if (!target) return;
  if (Dialogs.ProgressBackground != 0)
    if (sprite *background = Dialogs.BankSprite(Dialogs.ProgressBackground))
      target->DrawSprite(background, 0, 0, 1, nullptr, false);
  // Every frame stands where the first frame's size puts it.
  const sprite *first = Dialogs.BankSprite(Dialogs.ProgressFirst);
  sprite *frame = Dialogs.BankSprite(FrameIndex());
  if (first && frame) {
    const int x = static_cast<int>(static_cast<unsigned>(Output->ScreenWidth() - first->Width) / 2u);
    const int y = Output->ScreenHeight() - first->Height - PROGRESS_BarLift;
    target->DrawSprite(frame, x, y, 1, nullptr, false);
  }
  Output->Render();
}
