#include "dialogs/progress_indicator.h"

#include <gtest/gtest.h>

#include "engine/result.h"
#include "tests/dialogs/dialog_fixtures.h"

using namespace dialog_fixtures;

namespace {

// The render step of the tests: notes what was queued when it ran, then
// draws the dialog layer and presents, as the application does.
class test_output : public progress_output {
public:
  explicit test_output(scene &s) : Scene(s) {}
  renderer *Target() override { return Scene.Video.Renderer.get(); }
  int ScreenWidth() override { return Scene.Video.Width; }
  int ScreenHeight() override { return Scene.Video.Height; }
  void Render() override {
    ++Renders;
    Queued.clear();
    // Copied before Frame adds the dialog items and presents, so the record holds just what the
    // indicator queued.
    const draw_list &items = *Scene.Video.Renderer->Current;
    for (std::size_t i = 0; i < items.Size(); ++i)
      Queued.push_back(items[i]);
    Scene.Frame();
  }
  scene &Scene;
  int Renders = 0;
  std::vector<draw_item> Queued;
};

// The indicator owns the output, and the output refers to the scene. As a member of the derived
// class the indicator is destroyed before its scene base, so that reference stays good to the end.
struct loading : scene {
  loading() : Progress(Dialogs) {
    auto out = std::make_unique<test_output>(*this);
    // Taken before the move, which leaves out empty.
    Output = out.get();
    Progress.SetOutput(std::move(out));
    Background = Shell->Add(Picture(SCENE_Width, SCENE_Height, [](int, int) { return Rgb(0, 0, 80); }));
    // Bar frames 10..20 in the bank, 40 x 6, each its own colour.
    while (Shell->Bank.size() < 10)
      Shell->Add(Picture(1, 1, [](int, int) { return uint16_t(1); }));
    // Picture i lands at index i only because the bank holds exactly 10 entries here; what is
    // added before must fit below 10.
    for (int i = 10; i <= 20; ++i)
      Shell->Add(Picture(40, 6, [i](int, int) { return uint16_t(i); }));
    Dialogs.SetProgress(10, 20);
    Dialogs.SetProgressBackground(Background);
    Progress.Enabled = 1;
  }
  progress_indicator Progress;
  test_output *Output;
  int Background = 0;
};

} // namespace

TEST(Progress, NestedRangesShareTheirParentsSpan) {
  loading s;
  progress_indicator &p = s.Progress;
  p.SetPercent(20);
  p.PushRange(50);
  EXPECT_FLOAT_EQ(p.Ranges().back().Min, 20);
  EXPECT_FLOAT_EQ(p.Ranges().back().Max, 70);
  p.SetPercent(50);
  EXPECT_FLOAT_EQ(p.Value(), 45);
  // 40 % of the parent's 50 is 20, so this range runs from the present value 45 to 65, and half of
  // it gives 55. Leaving a range moves the value to its end: 65, then 70.
  p.PushRange(40);
  p.SetPercent(50);
  EXPECT_FLOAT_EQ(p.Value(), 55) << "half of 40 % of 50";
  p.PopRange();
  EXPECT_FLOAT_EQ(p.Value(), 65);
  p.PopRange();
  EXPECT_FLOAT_EQ(p.Value(), 70);
  EXPECT_EQ(p.Ranges().size(), 1u);
  // Past the end of the parent: cut at it.
  p.SetPercent(60);
  p.PushRange(80);
  EXPECT_FLOAT_EQ(p.Ranges().back().Min, 60);
  EXPECT_FLOAT_EQ(p.Ranges().back().Max, 100);
  p.PopRange();
  // The outermost range is filled but stays.
  p.PopRange();
  ASSERT_EQ(p.Ranges().size(), 1u);
  EXPECT_FLOAT_EQ(p.Value(), 100);
  // Reset goes to the start of the innermost range and leaves the ranges.
  p.PushRange(10);
  // The value was 100 when the range was pushed, so the range is cut to 100..100 and its start is
  // 100, not 0.
  p.Reset();
  EXPECT_EQ(p.Ranges().size(), 2u);
  EXPECT_FLOAT_EQ(p.Value(), 100);
}

TEST(Progress, ALoadOfSevenStepsEndsAtTheEndWithOneRangeLeft) {
  loading s;
  progress_indicator &p = s.Progress;
  p.Reset();
  p.PushRange(100);
  // The steps add up to 100. Each one reports no more than 90 % of itself, and PopRange supplies
  // the rest.
  for (float step : {10.0f, 5.0f, 5.0f, 10.0f, 50.0f, 10.0f, 10.0f}) {
    p.PushRange(step);
    for (int i = 1; i <= 3; ++i)
      p.SetPercent(static_cast<float>(i) * 30);
    p.PopRange();
  }
  p.PopRange();
  EXPECT_EQ(p.Ranges().size(), 1u);
  EXPECT_NEAR(p.Value(), 100, 1e-3);
  EXPECT_EQ(p.FrameIndex(), 20);
}

TEST(Progress, RedrawsWhenTheValueMovedOnePercentAndAlwaysAtTheEnd) {
  loading s;
  progress_indicator &p = s.Progress;
  // The distance is taken from the last value drawn: 1.5 is only 0.5 past 1.0, and 99.5 only 0.3
  // past 99.2. 100 is 0.8 past 99.2 and is drawn all the same, as it is the end. The frames follow
  // 10 + value / 10, rounded down, so 99.2 still shows 19.
  struct report {
    float Pct;
    bool Drawn;
    int Frame; // the bar frame queued
  } reports[] = {{0.5f, false, 0},  {0.99f, false, 0}, {1.0f, true, 10},  {1.5f, false, 0},
                 {50.0f, true, 15}, {99.2f, true, 19}, {99.5f, false, 0}, {100.0f, true, 20}};
  int renders = 0;
  for (const report &r : reports) {
    SCOPED_TRACE(r.Pct);
    p.SetPercent(r.Pct);
    EXPECT_EQ(s.Output->Renders - renders, r.Drawn ? 1 : 0);
    renders = s.Output->Renders;
    if (!r.Drawn) continue;
    // The background, then the bar centred 90 above the bottom, then the
    // dialog items.
    ASSERT_GE(s.Output->Queued.size(), 2u);
    EXPECT_EQ(s.Output->Queued[0].Image, s.Shell->BankSprite(s.Background));
    EXPECT_EQ(s.Output->Queued[0].X, 0);
    EXPECT_EQ(s.Output->Queued[1].Image, s.Shell->BankSprite(r.Frame));
    EXPECT_EQ(s.Output->Queued[1].X, (scene::SCENE_Width - 40) / 2);
    EXPECT_EQ(s.Output->Queued[1].Y, scene::SCENE_Height - 6 - 90);
  }
}

TEST(Progress, DrawsNothingWhileDisabledOrWithoutPictures) {
  loading s;
  progress_indicator &p = s.Progress;
  p.Enabled = 0;
  p.SetPercent(30);
  EXPECT_FLOAT_EQ(p.LastDrawn(), 30) << "the reports still move on";
  p.Enabled = 1;
  // A last frame of 0 means there is no bar, and then the background is not drawn alone either.
  s.Dialogs.SetProgress(10, 0);
  p.SetPercent(60);
  EXPECT_EQ(s.Output->Renders, 0);
  EXPECT_EQ(s.Display->PresentCount(), 0);
  s.Dialogs.SetProgress(10, 20);
  s.Dialogs.SetProgressBackground(0);
  p.SetPercent(70);
  ASSERT_EQ(s.Output->Renders, 1);
  EXPECT_EQ(s.Output->Queued.size(), 1u) << "the bar alone";
}

TEST(Progress, KeepsAShortCaption) {
  loading s;
  std::u16string longer(200, u'x');
  s.Progress.SetText(longer.c_str(), 5);
  EXPECT_EQ(std::u16string(s.Progress.Text()), std::u16string(127, u'x'));
  EXPECT_FLOAT_EQ(s.Progress.Value(), 5);
  // The byte E0 is the Cyrillic small a in Windows code page 1251, which is U+0430.
  s.Progress.SetTextAnsi("Loading \xE0", 6);
  EXPECT_EQ(std::u16string(s.Progress.Text()), u"Loading \u0430");
}

TEST(Progress, TakesTheReportsOfTheLoadersItIsHandedTo) {
  loading s;
  {
    progress_range share(&s.Progress, 40);
    EXPECT_EQ(s.Progress.Ranges().size(), 2u) << "the outermost range and the share";
  }
  EXPECT_EQ(s.Progress.Ranges().size(), 1u);
  EXPECT_FLOAT_EQ(s.Progress.Value(), 40);
}
