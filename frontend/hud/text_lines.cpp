// The frame-rate and version lines, and the screen size for the script.
#include <string>

#include "dialogs/di_text.h"
#include "dialogs/dialog_system.h"
#include "engine/config/config.h"
#include "frontend/hud/hud.h"
#include "frontend/hud/hud_access.h"
#include "frontend/shell/game_shell.h"
#include "graphics/video_device.h"

namespace {

di_text *AsText(dialog_item *item) {
  return item->IsKindOf(DLG_Text) ? static_cast<di_text *>(item) : nullptr;
}

} // namespace

int FpsString(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  di_text *text = AsText(item);
  if (!text) return dialog_item::DefaultWorkFunction(item, msg, a, b);
  if (msg == MSG_Draw) {
    const config *settings = item->Owner ? item->Owner->Services.Config : nullptr;
    game_shell *shell = HudShell(*item);
    if (!settings || !settings->ShowFPS() || !shell) return 0;
    const std::string line = "FPS " + std::to_string(shell->Services().Video.Fps);
    text->SetText(std::u16string(line.begin(), line.end()).c_str());
  } else if (msg == MSG_Update) {
    if (item->Owner) item->Owner->RaiseItem(item->ID);
    return 0;
  }
  return di_text::DefaultWorkFunction(item, msg, a, b);
}

int VerString(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  di_text *text = AsText(item);
  if (!text) return dialog_item::DefaultWorkFunction(item, msg, a, b);
  if (msg == MSG_Draw) text->SetText(u"Ver 1.0");
  return di_text::DefaultWorkFunction(item, msg, a, b);
}

int GetScreenWidth(const video_device &video) {
  return video.Width;
}

int GetScreenHeigth(const video_device &video) {
  return video.Height;
}
