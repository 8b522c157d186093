// The options dialogs' sliders: a click maps onto the slider's range; the
// volume sliders apply the value to the sound library and the
// configuration at once.
#include "dialogs/dialog_system.h"
#include "engine/audio/audio_system.h"
#include "engine/config/config.h"
#include "frontend/menus/menu_common.h"
#include "frontend/menus/menu_controls.h"
#include "frontend/menus/menu_work_functions.h"
#include "frontend/shell/game_shell.h"
#include "graphics/renderer.h"
#include "graphics/sprites/sprite.h"
#include "graphics/text/font.h"
#include "graphics/text/text_drawing.h"
#include "platform/sound_library.h"

#include <algorithm>
#include <string>

using namespace menus;

namespace {

enum slider_kind { SLIDER_Music, SLIDER_Effects, SLIDER_Video };

void Attach(dialog_item &item, slider_kind kind) {
  auto made = std::make_unique<slider>();
  slider &s = *made;
  item.State = std::move(made);
  dialog_system &d = *item.Owner;
  s.Font = d.NormalFont;
  if (s.Font) s.Knob = NamedPicture(d, "ScrollMarker");
  const config *settings = d.Services.Config;
  switch (kind) {
  case SLIDER_Music:
    s.Max = 100;
    s.Value = settings ? settings->MusicVolumeUsed() : 100;
    break;
  case SLIDER_Effects:
    s.Max = 100;
    s.Value = settings ? settings->SoundVolumeUsed() : 100;
    break;
  case SLIDER_Video:
    s.Max = 4;
    break;
  }
}

// Right-aligned to the right edge, its top at y.
void DrawRightAligned(const char16_t *text, const font *f, int right, int y, renderer &r) {
  int w = 0, h = 0;
  if (!MeasureString(text, f, &w, &h)) return;
  DrawString(right - w, y, text, f, &r);
}

void Draw(dialog_item &item, const slider &s, slider_kind kind, renderer &r) {
  if (s.Knob) {
    // A range of one value keeps the knob at the left.
    const int64_t span = int64_t(s.Max) - s.Min;
    const int64_t x = span > 0 ? (int64_t(item.W - s.Knob->Width) * (s.Value - s.Min) + 1) / span : 0;
    r.DrawSprite(s.Knob, item.X + int(x), item.Y, 1, nullptr, false);
  }
  if (!s.Font) return;
  if (kind == SLIDER_Video) {
    if (const char16_t *label = item.Owner->InterfaceText(MENU_TextVideoLabel + s.Value - s.Min))
      DrawRightAligned(label, s.Font, item.X + item.W, item.Y - 20, r);
    return;
  }
  const std::string digits = std::to_string(s.Value - s.Min);
  const std::u16string text(digits.begin(), digits.end());
  int w = 0, h = 0;
  if (MeasureString(text.c_str(), s.Font, &w, &h))
    DrawString(item.X + item.W - w, item.Y - h, text.c_str(), s.Font, &r);
}

// The value a click at x sets: the item's width divided evenly among the
// values; a click beside the item takes the nearer end.
void Click(dialog_item &item, slider &s, slider_kind kind, intptr_t x) {
  dialog_system &d = *item.Owner;
  if (d.PushSound) d.PlaySound(d.PushSound);
  if (item.W <= 0) return;
  const int64_t span = int64_t(s.Max) - s.Min + 1;
  const int64_t at = std::clamp<int64_t>(x, 0, item.W - 1);
  s.Value = int32_t(std::clamp<int64_t>(s.Min + span * at / item.W, s.Min, s.Max));
  if (kind == SLIDER_Video) return;
  game_shell *shell = ShellOf(item);
  if (!shell) return;
  config &settings = shell->Services().Config;
  const int group = kind == SLIDER_Music ? platform::SOUND_GroupMusic : platform::SOUND_GroupEffects;
  (kind == SLIDER_Music ? settings.MusicVolume : settings.SoundVolume) = s.Value;
  if (platform::sound_library *library = shell->Services().Audio.Library())
    library->ChannelGroupSetVolume(group, s.Value);
}

// The sliders' body; every message it does not end goes to di_static's
// default handling.
int SliderBase(dialog_item *item, int msg, intptr_t a, intptr_t b, slider_kind kind) {
  switch (msg) {
  case MSG_Attach:
    if (item->Owner) Attach(*item, kind);
    break;
  case MSG_Detach:
    item->State.reset();
    break;
  case MSG_Draw: {
    const int result = di_static::DefaultWorkFunction(item, msg, a, b);
    const slider *s = StateOf<slider>(*item);
    if (s && a && item->Owner) Draw(*item, *s, kind, *reinterpret_cast<renderer *>(a));
    return result;
  }
  case MSG_LButtonUp:
    if (slider *s = StateOf<slider>(*item); s && item->Owner) Click(*item, *s, kind, a);
    break;
  }
  return di_static::DefaultWorkFunction(item, msg, a, b);
}

} // namespace

int SYS_MusicSlider(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  return SliderBase(item, msg, a, b, SLIDER_Music);
}
int SYS_FXSlider(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  return SliderBase(item, msg, a, b, SLIDER_Effects);
}
int SYS_VideoSlider(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  return SliderBase(item, msg, a, b, SLIDER_Video);
}
