#include "tests/frontend/hud/hud_scene.h"

#include <string>

#include "frontend/ingame/game_dialog.h"

using namespace dialog_fixtures;

namespace hud_fixtures {

namespace {

// A framed box of the colour.
std::unique_ptr<sprite> Box(int w, int h, uint16_t fill, uint16_t rim) {
  return Picture(w, h,
                 [=](int x, int y) { return x == 0 || y == 0 || x == w - 1 || y == h - 1 ? rim : fill; });
}

} // namespace

hud_scene::hud_scene(int32_t size, int minimapW, int minimapH) : Level(minimapW, minimapH, size) {
  font f = PixelFont(Rgb(255, 255, 255));
  f.ID = 1;
  S.Fonts.PushBack(f);
  S.Dialogs.SetSmallFont(1);
  S.Dialogs.SetNormalFont(1);
  ButtonMain = S.Shell->Add(Box(16, 12, Rgb(40, 60, 140), Rgb(140, 160, 255)));
  ButtonAct = S.Shell->Add(Box(16, 12, Rgb(40, 140, 60), Rgb(140, 255, 160)));
  ButtonPush = S.Shell->Add(Box(16, 12, Rgb(20, 90, 30), Rgb(90, 200, 110)));
  Template = S.Shell->Add(Picture(9, 9, [](int x, int y) {
    return x == 0 || y == 0 || x == 8 || y == 8 ? Rgb(250, 250, 180) : Rgb(40, 36, 10);
  }));
  Panel = S.Shell->Add(Box(20, 16, Rgb(48, 48, 56), Rgb(90, 90, 100)));
  // Bars of 4 to 16 px, 2 px high: health green, ammunition orange.
  for (int k = 0; k < 4; ++k) {
    const int at = S.Shell->Add(Picture(4 + 4 * k, 2, [](int, int) { return Rgb(40, 220, 40); }));
    if (k == 0) HealthFirst = at;
    HealthLast = at;
  }
  for (int k = 0; k < 4; ++k) {
    const int at = S.Shell->Add(Picture(4 + 4 * k, 2, [](int, int) { return Rgb(250, 150, 20); }));
    if (k == 0) AmmoFirst = at;
    AmmoLast = at;
  }
  S.Dialogs.SetOurTooltipTemplate(Template);
  S.Dialogs.Services.Script = &Script;
  const std::string names = "local bank = {HealthLineBigS = " + std::to_string(HealthFirst) +
                            ", HealthLineBigE = " + std::to_string(HealthLast) +
                            ", AmmoLineBigS = " + std::to_string(AmmoFirst) +
                            ", AmmoLineBigE = " + std::to_string(AmmoLast) +
                            "}\nfunction Ext_Name2Spr(name) return bank[name] or 0 end";
  Script.RunString(names.c_str());

  dialog_item *screen = S.Dialogs.CreateItem(ID_GameScreen, 0, 0, 0, HUD_Shown);
  screen->State = std::make_unique<game_controller>(*screen, &Level.W());
  di_game_view view(&Level.W(), fixed(0), fixed(0), fixed(0));
  view.Place(ID_GameView, ID_GameScreen, 0, 0, HUD_Shown);
  view.W = scene::SCENE_Width;
  view.H = scene::SCENE_Height;
  S.Dialogs.AddItem(view);
  S.Dialogs.CreateItem(HUD_Panel, 0, 0, 0, HUD_Shown);
  S.Dialogs.ActivateDialog(ID_GameScreen, true);
  S.Dialogs.ActivateDialog(HUD_Panel, true);
}

hud_scene::~hud_scene() {
  // The items let go of the world before it goes.
  S.Dialogs.DeleteAllItems();
}

di_ext_button *hud_scene::Button(int32_t id, work_function fn, int x, int y) {
  di_ext_button *b =
      S.Dialogs.CreateExtButton(id, HUD_Panel, x, y, HUD_Shown, ButtonMain, ButtonAct, ButtonPush);
  if (b) b->SetWorkFunction(fn);
  return b;
}

di_static *hud_scene::Static(int32_t id, work_function fn, int x, int y, int picture) {
  di_static *s = S.Dialogs.CreateStatic(id, HUD_Panel, x, y, HUD_Shown, picture);
  if (s) s->SetWorkFunction(fn);
  return s;
}

game_controller *hud_scene::Controller() {
  return ControllerOf(S.Dialogs);
}

void hud_scene::Select(std::initializer_list<world_object *> objects) {
  Control().ClearSelection();
  for (world_object *obj : objects)
    Control().Select(obj);
  Control().UpdateCommandButtons(*S.Dialogs.FindItem(ID_GameScreen));
}

void hud_scene::Update() {
  if (game_controller *c = ControllerOf(S.Dialogs))
    c->UpdateCommandButtons(*S.Dialogs.FindItem(ID_GameScreen));
  S.Dialogs.Update();
}

void hud_scene::DropScreen() {
  S.Dialogs.DeleteItem(ID_GameScreen);
  S.Dialogs.PurgeDeleted();
}

} // namespace hud_fixtures
