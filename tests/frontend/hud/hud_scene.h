#pragma once
// The in-game screen's items as the panel sees them, on the dialog tests'
// headless 160 x 120 screen: item 700 holding a game controller of a small
// level's world, the game view 701 over the whole screen, the panel's
// pictures in the bank (buttons, a tooltip template, the big health and
// ammunition bars, named for the script's Ext_Name2Spr) and a small font.
// There is no game shell: what needs one (the menu and quick buttons, the
// frame rate, composed item pictures) is tested on the front-end bench.
#include <cstdint>
#include <memory>

#include "dialogs/di_button.h"
#include "engine/script/script_interpreter.h"
#include "frontend/ingame/di_game_view.h"
#include "frontend/ingame/game_controller.h"
#include "tests/dialogs/dialog_fixtures.h"
#include "tests/frontend/hud/hud_world.h"

namespace hud_fixtures {

constexpr uint32_t HUD_Shown = IF_Enabled | IF_Visible;
// The panel's dialog in the tests (its items outlive the screen's when
// that goes).
constexpr int32_t HUD_Panel = 750;

class hud_scene {
public:
  // A world of size x size px; with a minimap picture of w x h pixels.
  explicit hud_scene(int32_t size = 1024, int minimapW = 0, int minimapH = 0);
  ~hud_scene();

  // Item 700's controller (null once the screen has gone).
  game_controller *Controller();
  game_controller &Control() { return *Controller(); }
  di_game_view &View() { return *static_cast<di_game_view *>(S.Dialogs.FindItem(ID_GameView)); }
  dialog_system &Dialogs() { return S.Dialogs; }
  world &W() { return Level.W(); }

  // An extended button of the panel with the function, at (x, y).
  di_ext_button *Button(int32_t id, work_function fn, int x = 0, int y = 0);
  // A static item of the panel of the bank picture with the function.
  di_static *Static(int32_t id, work_function fn, int x, int y, int picture);
  // Selects the objects anew, then one update of the controller (the item
  // unit, the icons and buttons shown).
  void Select(std::initializer_list<world_object *> objects);
  // One update pass: the controller's update, then every item's.
  void Update();
  // A message to the item as the dialog system sends it.
  int Send(int32_t id, int msg, intptr_t a = 0, intptr_t b = 0) {
    return S.Dialogs.SendMessage(id, msg, a, b);
  }
  // Removes items 700 and 701 (and with them the controller) at once.
  void DropScreen();

  hud_world Level;
  dialog_fixtures::scene S;
  script_interpreter Script;
  // Bank indices.
  int ButtonMain = 0, ButtonAct = 0, ButtonPush = 0, Template = 0, Panel = 0;
  int HealthFirst = 0, HealthLast = 0, AmmoFirst = 0, AmmoLast = 0;
};

} // namespace hud_fixtures
