#pragma once
// What the dialog tests build their scenes from: a small font and a sprite
// bank made in code, a shell around the bank, a headless screen, and a probe
// work function that records every message an item gets before handing it
// on (or swallowing it).
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/dialog_system.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/sound_list.h"
#include "engine/config/config.h"
#include "engine/input_system.h"
#include "engine/text/text_table.h"
#include "graphics/display_format.h"
#include "graphics/renderer.h"
#include "graphics/sprites/sprite.h"
#include "graphics/text/font.h"
#include "graphics/video_device.h"
#include "platform/headless_display.h"
#include "platform/silent_sound_library.h"

namespace dialog_fixtures {

uint16_t Rgb(int r, int g, int b); // 5-6-5 from 8-bit channels

// A 3 x 5 pixel font of run-length glyphs, ink on holes: capitals, digits, blank and "?_.:!-";
// Spacing 1, LineHeight 7.
font PixelFont(uint16_t ink);
// A font without a single glyph.
font EmptyFont();

// A keyed raw sprite with pixel (x, y) = colour(x, y); colour 0 is a hole.
std::unique_ptr<sprite> Picture(int w, int h, const std::function<uint16_t(int, int)> &colour);

// The shell of the tests: a bank of pictures (index 0 is none), a sound
// list, and a plain 3 x 3 stretch.
class test_shell : public dialog_shell {
public:
  test_shell() { Bank.emplace_back(); }
  // Appends a picture; answers its index.
  int Add(std::unique_ptr<sprite> picture);
  sprite *BankSprite(int index) override;
  const sound_record *FindSound(int id) override { return Sounds.Find(id); }
  std::unique_ptr<sprite> StretchTemplate(const sprite &tpl, int w, int h) override;

  std::vector<std::unique_ptr<sprite>> Bank;
  sound_list Sounds;
  bool FailStretch = false;
};

// One message as a probe saw it.
struct seen {
  int ID, Msg;
  intptr_t A, B;
  bool operator==(const seen &o) const { return ID == o.ID && Msg == o.Msg && A == o.A && B == o.B; }
};
std::ostream &operator<<(std::ostream &out, const seen &s);

// Installed as an item's work function with its Params pointing here: notes
// the message, lets Hook answer it when the hook says so, else hands it on
// to Next.
struct probe {
  std::vector<seen> *Log = nullptr;
  work_function Next = dialog_item::DefaultWorkFunction;
  // Answers true (and the answer in *result) to swallow the message.
  std::function<bool(dialog_item *, int, intptr_t, intptr_t, int *)> Hook;
};
int Probe(dialog_item *item, int msg, intptr_t a, intptr_t b);
// Puts the probe on the item without sending Detach and Attach.
void Attach(dialog_item *item, probe &p);

// A headless screen, the services and a dialog system wired to them.
struct scene {
  static constexpr int SCENE_Width = 160, SCENE_Height = 120;

  // On a headless display, or on the given one (owned by the video device).
  scene();
  explicit scene(std::unique_ptr<platform::display> display);
  ~scene();

  // Draws a frame and presents it; answers what the headless display shows
  // (one colour word per pixel, rows top to bottom), nothing on another.
  std::vector<uint16_t> Frame();
  // One idle step of the program's frame: input pass, update and animate
  // (when timerAdvanced), draw and present.
  void Step(bool timerAdvanced = true);
  // The input of the next step: mouse position and motion, buttons, keys.
  void Mouse(int x, int y);
  void Button(int button, uint8_t state);
  void Key(int code, uint8_t state);
  void ClearInput();
  // Sound calls the silent library recorded since the last call.
  std::vector<std::string> TakeSounds();
  // A probe on the item that notes into Log and hands on to the item's
  // function; it lives as long as the scene.
  probe &Watch(dialog_item *item);
  // The messages of Log with the code, then Log is emptied.
  std::vector<seen> Take(int msg);
  std::vector<seen> TakeAll();

  scoped_display_format Format{DisplayFormat()};
  platform::headless_display *Display; // null on another display
  video_device Video;
  input_system Input;
  config Config;
  text_table Texts;
  font_list Fonts;
  audio_system Audio{platform::CreateSoundLibrary(platform::sound_backend::Silent)};
  test_shell *Shell;
  std::vector<seen> Log;
  std::deque<probe> Probes;
  dialog_system Dialogs;
};

} // namespace dialog_fixtures
