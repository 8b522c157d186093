// Frames of a menu of 200 dialog items on an 800 x 600 screen (a
// full-screen background, 149 buttons with captions, 30 pictures and 20
// texts): each frame runs the update, animation and draw passes and ends the
// renderer's frame. Timed: a frame when nothing changed; a frame in which the
// mouse moves onto the next button (every button hovered in turn, its
// highlight fading in while the last one's fades out); and, as the reference,
// a full redraw of the same items (every tile composed anew). Goal: the
// unchanged frame under 5 % of the full redraw. The same menu without its
// captions and texts (pictures only) is timed beside it: every glyph of a
// text is an item of its own for the renderer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "dialogs/di_button.h"
#include "dialogs/di_text.h"
#include "dialogs/dialog_system.h"
#include "engine/input_system.h"
#include "engine/text/text_table.h"
#include "graphics/display_format.h"
#include "graphics/renderer.h"
#include "graphics/text/font.h"
#include "graphics/video_device.h"
#include "platform/headless_display.h"

namespace {

constexpr int W = 800, H = 600;
constexpr uint32_t MENU_Shown = IF_Enabled | IF_Visible;
constexpr int MENU_Columns = 10, MENU_Rows = 15, MENU_Buttons = MENU_Columns * MENU_Rows - 1;

std::unique_ptr<sprite> Picture(int w, int h, uint8_t format, uint16_t (*colour)(int, int)) {
  auto s = std::make_unique<sprite>();
  s->Init("", w, h, 0, 0, format, 0, true);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint16_t v = colour(x, y);
      std::memcpy(s->Data.get() + (static_cast<std::size_t>(y) * w + x) * 2, &v, 2);
    }
  return s;
}

class bench_shell : public dialog_shell {
public:
  int Add(std::unique_ptr<sprite> s) {
    Bank.push_back(std::move(s));
    return static_cast<int>(Bank.size()) - 1;
  }
  sprite *BankSprite(int index) override {
    return index > 0 && static_cast<std::size_t>(index) < Bank.size()
               ? Bank[static_cast<std::size_t>(index)].get()
               : nullptr;
  }
  const sound_record *FindSound(int) override { return nullptr; }
  std::unique_ptr<sprite> StretchTemplate(const sprite &, int, int) override { return nullptr; }
  std::vector<std::unique_ptr<sprite>> Bank{1};
};

struct menu {
  explicit menu(bool captions) : Video(std::make_unique<platform::headless_display>(), true, W, H) {
    // A font of 5 x 7 run-length glyphs for the capitals and digits.
    font f;
    for (char16_t c = u'0'; c <= u'Z'; ++c) {
      auto g = Picture(5, 7, SPR_FormatKeyed,
                       [](int x, int y) { return (x + y) % 3 ? uint16_t(0xFFFF) : uint16_t(0); });
      g->Convert(SPR_FormatRle);
      f.Glyphs.Sprites.PushBack(*g);
      f.Codes.PushBack(c);
    }
    f.ID = 1;
    f.Spacing = 1;
    f.LineHeight = 9;
    f.UpdateMetrics();
    Fonts.PushBack(f);
    const char16_t texts[] = u"\"START\" \"OPTIONS MENU\"";
    Texts.Parse(texts, sizeof texts - 2);

    auto shell = std::make_unique<bench_shell>();
    const int background = shell->Add(Picture(W, H, SPR_FormatPlain, [](int x, int y) {
      return static_cast<uint16_t>((x / 8 + y / 8) % 2 ? 0x2104 : 0x18E3);
    }));
    const int button = shell->Add(Picture(72, 24, SPR_FormatKeyed, [](int x, int y) {
      const bool corner = (x < 2 || x > 69) && (y < 2 || y > 21);
      return corner ? uint16_t(0) : static_cast<uint16_t>(0x2A50 + (y << 6));
    }));
    const int icon = shell->Add(Picture(24, 24, SPR_FormatKeyed, [](int x, int y) {
      const int dx = x - 12, dy = y - 12;
      return dx * dx + dy * dy > 140 ? uint16_t(0) : static_cast<uint16_t>(0xFC00 + dx * 31 + dy);
    }));
    Dialogs.SetShell(std::move(shell));
    Dialogs.Services.Input = &Input;
    Dialogs.Services.Texts = &Texts;
    Dialogs.Services.Fonts = &Fonts;

    Dialogs.CreateStatic(1, 0, 0, 0, MENU_Shown, background);
    for (int i = 0; i < MENU_Buttons; ++i) {
      di_button *b = Dialogs.CreateButton(100 + i, 0, 10 + i % MENU_Columns * 78, 10 + i / MENU_Columns * 30,
                                          MENU_Shown, button);
      if (captions) b->SetText(1, i % 2, 0, 0);
    }
    for (int i = 0; i < 30; ++i)
      Dialogs.CreateStatic(300 + i, 0, 10 + i % 15 * 52, 470 + i / 15 * 28, MENU_Shown, icon);
    for (int i = 0; i < 20; ++i)
      Dialogs.CreateText(400 + i, 0, 10 + i % 10 * 78, 540 + i / 10 * 20, MENU_Shown, 1,
                         captions ? i % 2 : 5);
    for (int i = 0; i < 8; ++i)
      Frame();
  }
  ~menu() { Dialogs.DeleteAllItems(); }

  void Frame() {
    Dialogs.ProcessInput();
    Dialogs.Update();
    Dialogs.Animate();
    Dialogs.Draw(*Video.Renderer);
    Video.Renderer->EndFrame();
    Input.Motion.x = Input.Motion.y = 0;
  }
  // The mouse onto the middle of the button.
  void HoverButton(int i) {
    const int x = 10 + i % MENU_Columns * 78 + 36, y = 10 + i / MENU_Columns * 30 + 12;
    Input.Motion.x = x - Input.Position.x;
    Input.Motion.y = y - Input.Position.y;
    Input.Position.x = x;
    Input.Position.y = y;
  }

  scoped_display_format Format{DisplayFormat()};
  video_device Video;
  input_system Input;
  text_table Texts;
  font_list Fonts;
  dialog_system Dialogs;
};

void Unchanged(benchmark::State &state, bool texts) {
  menu m(texts);
  for (auto _ : state)
    m.Frame();
}

void HoveredInTurn(benchmark::State &state, bool texts) {
  menu m(texts);
  int next = 0;
  for (auto _ : state) {
    m.HoverButton(next);
    next = (next + 1) % MENU_Buttons;
    m.Frame();
  }
}

void FullRedraw(benchmark::State &state, bool texts) {
  menu m(texts);
  for (auto _ : state) {
    m.Video.Renderer->SetDirty(0, 0, W, H);
    m.Frame();
  }
}

BENCHMARK_CAPTURE(Unchanged, Texts, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(HoveredInTurn, Texts, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FullRedraw, Texts, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Unchanged, Pictures, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(HoveredInTurn, Pictures, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FullRedraw, Pictures, false)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-40s %8s %s\n", "frame / full redraw of the same menu", "ratio", "goal");
  for (const char *menu : {"Texts", "Pictures"}) {
    const std::string suffix = std::string("/") + menu;
    const double full = reporter.Times["FullRedraw" + suffix];
    if (full <= 0) continue;
    std::printf("%-40s %7.1f%% %s\n", ("unchanged, " + std::string(menu)).c_str(),
                100 * reporter.Times["Unchanged" + suffix] / full, "< 5%");
    std::printf("%-40s %7.1f%%\n", ("a button hovered in turn, " + std::string(menu)).c_str(),
                100 * reporter.Times["HoveredInTurn" + suffix] / full);
  }
  return 0;
}
