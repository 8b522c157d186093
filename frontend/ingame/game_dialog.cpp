#include "frontend/ingame/game_dialog.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "control/behaviours/mission_front.h"
#include "dialogs/dialog_system.h"
#include "dialogs/work_function_table.h"
#include "engine/audio/audio_system.h"
#include "engine/input_system.h"
#include "engine/result.h"
#include "frontend/ingame/di_game_view.h"
#include "frontend/ingame/game_controller.h"
#include "frontend/session/game_session.h"
#include "frontend/shell/game_shell.h"
#include "graphics/renderer.h"
#include "graphics/text/font.h"
#include "graphics/text/text_drawing.h"
#include "graphics/video_device.h"
#include "platform/clock.h"
#include "platform/sound_library.h"
#include "world/combat/combat_rules.h"
#include "world/items/item_object.h"
#include "world/objects/world_object.h"
#include "world/sides/fog_map.h"
#include "world/types/object_kinds.h"
#include "world/types/object_type.h"
#include "world/units/unit_object.h"
#include "world/world.h"

namespace {

// Interface texts the screen draws.
enum : int {
  TEXT_ExitQuestion = 4,
  TEXT_PointOnMap = 15,
  TEXT_ChooseTarget = 16,
  TEXT_Paused = 17,
  TEXT_BadPlace = 320,
};
constexpr int INGAME_TextX = 20, INGAME_TextY = 550;
constexpr int INGAME_HintX = 20, INGAME_HintY = 370;
constexpr int INGAME_BadPlaceMs = 2000;

// Everything one message of the screen works with; the parts that are
// missing are null.
struct screen {
  dialog_item &Item;
  game_controller &Control;
  dialog_system *Dialogs;
  game_shell *Shell;
  game_session *Session;
  world *World;
  di_game_view *View;
  input_system *Input;

  bool Held(int code) const { return Input && Input->Keys[code] == KEY_Held; }
  bool Shift() const { return Held(SCAN_LeftShift) || Held(SCAN_RightShift); }
  bool Ctrl() const { return Held(SCAN_LeftCtrl) || Held(SCAN_RightCtrl); }
  bool Alt() const { return Held(SCAN_LeftAlt) || Held(SCAN_RightAlt); }
  int32_t RunState() const { return Session ? Session->RunState() : RUN_Running; }
  bool Paused() const { return RunState() == RUN_Paused; }
  void SetState(int32_t state) const {
    if (Session) Session->SetState(state);
  }

  // Sends MSG_LButtonUp (0, 0) to the first extended button of the dialog
  // whose work function has the name; visibleOnly passes over a hidden one.
  bool Press(int32_t dialog, const char *function, bool visibleOnly = false) const {
    if (!Dialogs) return false;
    const work_function_table::entry *e =
        Dialogs->WorkFunctions.Find(Dialogs->WorkFunctions.HandleOf(function));
    dialog_item *button = e ? Dialogs->FindChild(dialog, DLG_ExtButton, e->Function) : nullptr;
    if (!button || (visibleOnly && !(button->Flags & IF_Visible))) return false;
    Dialogs->Call(button, MSG_LButtonUp, 0, 0);
    return true;
  }

  // A position of a message to the screen item as a point of the view.
  void ToView(intptr_t a, intptr_t b, int &x, int &y) const {
    x = int(a) + Item.X - (View ? View->X : 0);
    y = int(b) + Item.Y - (View ? View->Y : 0);
  }
  point2d WorldPoint(intptr_t a, intptr_t b) const {
    int x, y;
    ToView(a, b, x, y);
    return View ? View->WorldPoint(x, y) : point2d();
  }
  int DisplayWidth() const { return Shell ? Shell->Services().Video.Width : (View ? View->W : 0); }
  int DisplayHeight() const { return Shell ? Shell->Services().Video.Height : (View ? View->H : 0); }
  renderer *Renderer() const { return Shell ? Shell->Services().Video.Renderer.get() : nullptr; }
};

world *ViewWorld(dialog_item &item) {
  dialog_item *view = item.Owner ? item.Owner->FindItem(ID_GameView) : nullptr;
  return view && view->IsKindOf(DLG_GameView) ? static_cast<di_game_view *>(view)->World : nullptr;
}

screen ScreenOf(dialog_item &item, game_controller &c) {
  game_shell *shell = ShellOf(item);
  game_session *session = shell ? shell->Session() : nullptr;
  dialog_system *dialogs = item.Owner;
  return screen{item,
                c,
                dialogs,
                shell,
                session,
                c.World(),
                c.View(),
                dialogs && dialogs->Services.Input ? dialogs->Services.Input
                                                   : (shell ? &shell->Services().Input : nullptr)};
}

bool Soldier(const world_object *obj) {
  return obj && (obj->GetKind() == KIND_Unit || obj->GetKind() == KIND_UnitVariant);
}
bool Shown(const world_object *obj) {
  return obj && !IsDead(obj) && !(obj->Flags & OF_Hidden);
}
uint32_t ClassOf(const world_object *obj) {
  return obj && obj->Type ? Class(obj->Type->Flags) : 0;
}

// ---- Update -----------------------------------------------------------------

// The renderer's screen x and y of a camera point (the world's projection).
int ScrollX(fixed x, fixed y, int width) {
  const float k = std::bit_cast<float>(0x3B5DF3B6u); // 0.0033867187
  return int(float((y - x).Raw) * k + float(width / 2));
}
int ScrollY(fixed x, fixed y, fixed z, int height) {
  return (z - ((x + y) >> 1)).ToInt() + height / 2;
}

void Scroll(const screen &s) {
  game_controller &c = s.Control;
  if (!s.View) return;
  const int width = s.DisplayWidth(), height = s.DisplayHeight();
  const dialog_item *cursor = s.Dialogs ? s.Dialogs->FindItem(ID_Cursor) : nullptr;
  if (cursor) {
    int x, y;
    s.ToView(cursor->X - c.Item().X, cursor->Y - c.Item().Y, x, y);
    c.SetHovered(s.View->ObjectAt(x, y));
  }
  const fixed d = fixed::FromRaw(INGAME_ScrollStep);
  fixed x = s.View->CameraX, y = s.View->CameraY;
  const fixed oldX = x, oldY = y;
  // Without a cursor only the arrow keys scroll.
  const int cx = cursor ? cursor->X : width / 2, cy = cursor ? cursor->Y : height / 2;
  if (s.Held(SCAN_Right) || cx >= width - INGAME_ScrollEdge) x = x + d, y = y - d;
  if (s.Held(SCAN_Left) || cx <= INGAME_ScrollEdge) x = x - d, y = y + d;
  if (s.Held(SCAN_Up) || cy <= INGAME_ScrollEdge) x = x - d, y = y - d;
  if (s.Held(SCAN_Down) || cy >= height - INGAME_ScrollEdge) x = x + d, y = y + d;
  if (!s.View->MoveCamera(x, y)) return;
  if (renderer *r = s.Renderer()) {
    const fixed z = s.View->CameraZ;
    r->Scroll(ScrollX(s.View->CameraX, s.View->CameraY, width) - ScrollX(oldX, oldY, width),
              ScrollY(s.View->CameraX, s.View->CameraY, z, height) - ScrollY(oldX, oldY, z, height));
  }
}

int Update(const screen &s) {
  game_controller &c = s.Control;
  const int32_t state = s.RunState();
  if (state == RUN_Lost && s.Dialogs && s.Dialogs->ModalID == 0) {
    s.Dialogs->PushModal(0);
    s.Dialogs->ActivateDialog(ID_DefeatDialog, true);
    s.Dialogs->SetModal(ID_DefeatDialog);
    return 1;
  }
  if (state == RUN_Won) {
    if (s.Shell) s.Shell->ShowVictory(&c.VictoryAnswer);
    c.VictoryAnswer = -1;
    return 0;
  }
  if (c.VictoryAnswer == 1) {
    c.VictoryAnswer = -1;
    if (s.Session && !s.Session->NextLevel().empty()) {
      // The next level replaces this screen (its items go at the next
      // purge); nothing of this screen is touched after. The new level is
      // saved at once as the quick save.
      if (s.Shell->StartNextLevel() == RES_Ok) s.Shell->QuickSave();
      return 0;
    }
    s.Press(ID_ExitQuestion, "GM_ExitToMainMenuBT");
    return 0;
  }
  if (s.View && s.Shell)
    if (platform::sound_library *lib = s.Shell->Services().Audio.Library()) {
      const platform::sound_vector at{float(s.View->CameraX.Raw / 256), float(s.View->CameraY.Raw / 256),
                                      float(s.View->CameraZ.Raw / 256)};
      lib->ListenerSetPosition(&at);
    }
  if (state == RUN_Paused) {
    if (c.ExitAnswer == 1) {
      // The script interface's exit closes the main window.
      if (s.Dialogs) s.Dialogs->RunChunk("ExitProgramm()");
      return 0;
    }
    if (c.ExitAnswer == 0) {
      s.SetState(RUN_Running);
      c.ExitAnswer = -1;
      return 0;
    }
  }
  c.UpdateCommandButtons(s.Item);
  if (c.HasHint() && PlatformTimeMs() - c.HintStart > uint32_t(c.HintDuration)) c.ClearHint();
  const int m = c.Mode;
  const bool looking =
      m == MODE_Command || m == MODE_Point || m == MODE_Attack || m == MODE_Friend || m == MODE_Place;
  if (looking && (!s.Dialogs || s.Dialogs->ModalID == 0)) Scroll(s);
  return -1;
}

// ---- Draw -------------------------------------------------------------------

const font *FirstFont(const screen &s) {
  font_list *fonts = s.Dialogs ? s.Dialogs->Services.Fonts : nullptr;
  return fonts && !fonts->Empty() ? &*fonts->Begin() : nullptr;
}

void Draw(const screen &s, renderer &out) {
  game_controller &c = s.Control;
  const font *first = FirstFont(s);
  auto text = [&](int index) {
    const char16_t *t = s.Dialogs ? s.Dialogs->InterfaceText(index) : nullptr;
    if (t && first) DrawString(INGAME_TextX, INGAME_TextY, t, first, &out);
  };
  if (s.Paused())
    text(TEXT_Paused);
  else if (c.Mode == MODE_Drag)
    c.DrawDragRect(out);
  else if (c.Mode == MODE_Point || c.Mode == MODE_Place)
    text(TEXT_PointOnMap);
  else if (c.Mode == MODE_Attack)
    text(TEXT_ChooseTarget);
  if (c.HasHint() && s.Dialogs && s.Dialogs->NormalFont)
    DrawString(INGAME_HintX, INGAME_HintY, c.HintText().c_str(), s.Dialogs->NormalFont, &out);
  c.DrawSelectionBars(out);
  c.DrawCursorInfo(out);
}

// ---- Mouse ------------------------------------------------------------------

// Item use of sub-command 1 in the target modes.
void UseItem(const screen &s, point2d p) {
  game_controller &c = s.Control;
  unit_object *user = c.ItemUnit();
  const int i = user ? user->FindUsableItem(c.ItemSlot) : -1;
  if (i < 0 || user->Items[std::size_t(i)].TypeID != c.ItemType) {
    c.SetMode(MODE_Command);
    return;
  }
  c.ItemUse.User = user->ID;
  item_use use;
  use.User = user;
  if (c.Mode == MODE_Attack) {
    world_object *target = c.Hovered();
    c.ItemUse.TargetObject = target ? target->ID : 0;
    // The world's use record carries a point: the target's centre.
    if (target)
      use.Point = point3d(target->X + fixed::FromRaw(target->SizeX.Raw / 2),
                          target->Y + fixed::FromRaw(target->SizeY.Raw / 2), target->Z);
  } else {
    if (c.Mode == MODE_Place && s.World) {
      const fog_map *fog = s.World->Sides.FindSide(s.World->OwnSide);
      const int64_t cell = int64_t(WORLD_CellPixels) * 256;
      const int64_t col = (int64_t(p.x.Raw) - s.World->Bounds.x0.Raw) / cell;
      const int64_t row = (int64_t(p.y.Raw) - s.World->Bounds.y0.Raw) / cell;
      const uint8_t *byte = fog && col >= 0 && row >= 0 && col < (1 << 20) && row < (1 << 20)
                                ? fog->GetCell(int(col), int(row))
                                : nullptr;
      if ((byte && !(*byte & FOG_Explored)) || s.World->GetMoveCost(p.x, p.y) >= WORLD_Blocked) {
        c.ShowHint(s.Dialogs ? s.Dialogs->InterfaceText(TEXT_BadPlace) : nullptr, INGAME_BadPlaceMs);
        return;
      }
    }
    c.ItemUse.TargetPoint = point3d(p.x, p.y, fixed());
    use.Point = c.ItemUse.TargetPoint;
  }
  if (user->UseItem(i, EventArg(&use))) c.SetMode(MODE_Command);
}

void LeftUp(const screen &s, intptr_t a, intptr_t b) {
  game_controller &c = s.Control;
  world_object *hovered = c.Hovered();
  switch (c.Mode) {
  case MODE_Drag:
    c.SelectAt(s.Shift());
    c.SetMode(MODE_Command);
    if (s.Dialogs) s.Dialogs->SetCapture(0);
    break;
  case MODE_Point: {
    const point2d p = s.WorldPoint(a, b);
    switch (c.SubCommand) {
    case SUB_Move:
      c.MoveTo(p);
      break;
    case SUB_Binoculars:
      c.Agitate(p);
      break;
    case SUB_LayMine:
      c.LayMine(p);
      break;
    case SUB_ClearMines:
      c.ClearMines(p);
      break;
    case SUB_ItemUse:
      UseItem(s, p);
      return;
    default:
      break;
    }
    c.SetMode(MODE_Command);
    break;
  }
  case MODE_Attack: {
    const uint32_t k = ClassOf(hovered);
    if (!Shown(hovered) || (k != CLASS_Infantry && k != CLASS_Building && k != CLASS_Vehicle)) break;
    if (c.SubCommand == SUB_ItemUse) {
      if (k == CLASS_Infantry) UseItem(s, point2d());
      break;
    }
    if (c.SubCommand == SUB_Move) c.Attack(hovered->ID);
    if (c.SubCommand == SUB_Attack2) c.Attack2(hovered->ID);
    c.SetMode(MODE_Command);
    break;
  }
  case MODE_Friend:
    if (!Shown(hovered) || !s.World) break;
    if (c.SubCommand == SUB_Treat && Soldier(hovered) && hovered->Side == s.World->OwnSide) {
      c.Treat(hovered->ID);
      c.SetMode(MODE_Command);
    } else if (c.SubCommand == SUB_Repair && hovered->GetKind() == KIND_Vehicle) {
      c.Repair(hovered->ID);
      c.SetMode(MODE_Command);
    }
    break;
  case MODE_Place:
    if (c.SubCommand == SUB_ItemUse) UseItem(s, s.WorldPoint(a, b));
    break;
  default:
    break;
  }
}

void RightClick(const screen &s, intptr_t a, intptr_t b) {
  game_controller &c = s.Control;
  if (!s.World || std::abs(c.RightCurrent.X - c.RightPress.X) > INGAME_RightDragLimit ||
      std::abs(c.RightCurrent.Y - c.RightPress.Y) > INGAME_RightDragLimit)
    return;
  const world_object *first = c.SelectionAt(0);
  if (!first || first->Side != s.World->OwnSide) return;
  world_object *hovered = c.Hovered();
  if (!Shown(hovered)) {
    c.MoveTo(s.WorldPoint(a, b));
    return;
  }
  if (IsHostile(s.World->OwnSide, *hovered)) {
    c.Attack(hovered->ID);
    return;
  }
  switch (hovered->GetKind()) {
  case KIND_Building:
    c.EnterBuilding(hovered->ID);
    break;
  case KIND_Vehicle:
    c.BoardVehicle(hovered->ID);
    break;
  case KIND_Item:
    c.PickUp(hovered->ID);
    break;
  case KIND_Unit:
  case KIND_UnitVariant: {
    const unit_object *unit = As<unit_object>(hovered);
    if (hovered->Side == s.World->OwnSide && unit->UnitType() && unit->Health < unit->UnitType()->MaxHealth)
      c.Treat(hovered->ID);
    break;
  }
  default:
    break;
  }
}

int Mouse(const screen &s, int msg, intptr_t a, intptr_t b) {
  game_controller &c = s.Control;
  const bool paused = s.Paused();
  switch (msg) {
  case MSG_LButtonDown:
    if (paused) return 0;
    if (c.Mode == MODE_Command) {
      c.DragAnchor = {int(a), int(b)};
      c.DragRect = {int(a), int(b), int(a), int(b)};
      c.SetMode(MODE_Drag);
      if (s.Dialogs) s.Dialogs->SetCapture(s.Item.ID);
    }
    break;
  case MSG_MouseMove:
    if (paused) return 0;
    if (c.Mode == MODE_Drag) {
      c.DragRect = {std::min(c.DragAnchor.X, int(a)), std::min(c.DragAnchor.Y, int(b)),
                    std::max(c.DragAnchor.X, int(a)), std::max(c.DragAnchor.Y, int(b))};
      c.MakeDragRect();
    } else if (c.Mode == MODE_RightHeld) {
      c.RightCurrent = {int(a), int(b)};
    }
    break;
  case MSG_LButtonUp:
    if (paused) return 0;
    LeftUp(s, a, b);
    break;
  case MSG_RButtonDown:
    if (paused) return 0;
    if (c.Mode == MODE_Command) {
      c.RightPress = c.RightCurrent = {int(a), int(b)};
      if (s.View) c.RightCamera = point2d(s.View->CameraX, s.View->CameraY);
      c.SetMode(MODE_RightHeld);
    }
    break;
  case MSG_RButtonUp:
    if (c.Mode == MODE_RightHeld) {
      RightClick(s, a, b);
      c.SetMode(MODE_Command);
    } else if (c.Mode == MODE_Point || c.Mode == MODE_Attack || c.Mode == MODE_Place) {
      // The target mode is cancelled; a friendly target mode stays.
      c.SetMode(MODE_Command);
    }
    break;
  default:
    break;
  }
  return -1;
}

// ---- Keys -------------------------------------------------------------------

void DebugKey(const screen &s, int key) {
  game_controller &c = s.Control;
  world *w = s.World;
  if (!w) return;
  switch (key) {
  case SCAN_D:
    if (world_object *hovered = c.Hovered()) ApplyDamage(hovered, nullptr, fixed(50), fixed(50), fixed(50));
    break;
  case SCAN_H:
    for (int i = 0; i < c.SelectionCount(); ++i)
      if (unit_object *unit = As<unit_object>(c.SelectionAt(i)); unit && unit->UnitType())
        unit->Health = unit->UnitType()->MaxHealth;
    break;
  case SCAN_C:
    // Only in a level that has the type.
    if (object_type *type = w->FindType(INGAME_DebugSpawnType); type && s.Input) {
      const dialog_item *cursor = s.Dialogs ? s.Dialogs->FindItem(ID_Cursor) : nullptr;
      const int mx = cursor ? cursor->X : s.Input->Position.x, my = cursor ? cursor->Y : s.Input->Position.y;
      const point2d p = s.WorldPoint(mx - s.Item.X, my - s.Item.Y);
      if (world_object *made = w->SpawnObject(*type, p.x, p.y, fixed())) made->Side = 1;
    }
    break;
  case SCAN_M:
    if (fog_map *fog = w->Sides.FindSide(1); fog && fog->Cells())
      std::memset(fog->Cells(), 0xFF, std::size_t(fog->Stride()) * std::size_t(fog->Rows()));
    break;
  default:
    break;
  }
}

void GroupKey(const screen &s, int g) {
  game_controller &c = s.Control;
  const uint32_t now = PlatformTimeMs();
  const uint32_t dt = now - c.LastGroupTime;
  c.LastGroupTime = now;
  if (s.Ctrl()) {
    if (c.StoreGroup(g)) c.LastGroup = g;
    return;
  }
  c.RecallGroup(g, s.Shift());
  fixed x, y;
  if (dt < INGAME_DoubleTapMs && c.LastGroup == g && c.SelectionCentre(x, y) && s.View) {
    s.View->MoveCamera(x, y);
    s.View->CameraZ = fixed();
  }
  c.LastGroup = g;
}

// A key that presses a button: the dialog and the button's work function.
struct key_button {
  int Key;
  int32_t Dialog;
  const char *Function;
};

// With Alt held.
constexpr key_button AltKeys[] = {
    {SCAN_Q, ID_GameMenu, "GM_ExitMenuBT"},
    {SCAN_O, ID_GameMenu, "GM_OptionsMenuBT"},
    {SCAN_S, ID_GameMenu, "GM_SaveMenuBT"},
    {SCAN_L, ID_GameMenu, "GM_LoadMenuBT"},
};
// Without Alt, in every mode, visible or not.
constexpr key_button FunctionKeys[] = {
    {SCAN_F5, ID_GameScreen, "GI_QuickSaveButton"}, {SCAN_F6, ID_GameScreen, "GI_QuickLoadButton"},
    {SCAN_F10, ID_GameScreen, "GI_GameMenuButton"}, {SCAN_F11, ID_GameMenu, "GM_LoadMenuBT"},
    {SCAN_F12, ID_GameMenu, "GM_SaveMenuBT"},
};
// In mode 1, only for a visible button.
constexpr key_button CommandKeys[] = {
    {SCAN_Escape, ID_GameScreen, "GI_GameMenuButton"}, {SCAN_Q, ID_GameScreen, "GI_MoveButton"},
    {SCAN_W, ID_GameScreen, "GI_AttackButton"},        {SCAN_E, ID_GameScreen, "GI_GuardButton"},
    {SCAN_R, ID_GameScreen, "GI_DownUpButton"},        {SCAN_A, ID_GameScreen, "GI_LeaveButton"},
    {SCAN_S, ID_GameScreen, "GI_Attack2Button"},       {SCAN_D, ID_GameScreen, "GI_TreatButton"},
    {SCAN_F, ID_GameScreen, "GI_RepairButton"},        {SCAN_Z, ID_GameScreen, "GI_SpyGlassButton"},
    {SCAN_X, ID_GameScreen, "GI_AgitationButton"},     {SCAN_C, ID_GameScreen, "GI_MiningButton"},
    {SCAN_V, ID_GameScreen, "GI_ReminingButton"},
};
// In the target modes.
constexpr key_button CancelKeys[] = {
    {SCAN_Escape, ID_GameScreen, "GI_CancelButton"},
    {SCAN_C, ID_GameScreen, "GI_CancelButton"},
};

// Presses the button of the key when the table has it: whether it has.
template <std::size_t N>
bool PressKey(const screen &s, const key_button (&table)[N], int key, bool visibleOnly) {
  for (const key_button &k : table)
    if (k.Key == key) {
      s.Press(k.Dialog, k.Function, visibleOnly);
      return true;
    }
  return false;
}

void ModeKey(const screen &s, int key) {
  const int m = s.Control.Mode;
  if (m == MODE_Command)
    PressKey(s, CommandKeys, key, true);
  else if (m == MODE_Point || m == MODE_Attack || m == MODE_Friend || m == MODE_Place)
    PressKey(s, CancelKeys, key, true);
}

int KeyDown(const screen &s, int key) {
  game_controller &c = s.Control;
  if (s.Held(SCAN_LeftShift) && s.Held(SCAN_LeftCtrl)) DebugKey(s, key);
  if (s.Alt()) {
    if (PressKey(s, AltKeys, key, false)) return 1;
    if (key != SCAN_F4) return -1;
    c.ExitAnswer = -1;
    s.SetState(RUN_Paused);
    if (s.Shell && s.Dialogs)
      s.Shell->ShowMessageBox(s.Dialogs->InterfaceText(TEXT_ExitQuestion), s.Dialogs->NormalFont, MB_YesNo, 0,
                              0, &c.ExitAnswer);
    return 1;
  }
  if (PressKey(s, FunctionKeys, key, false)) return 1;
  if (key == SCAN_Pause) {
    s.SetState(s.RunState() == RUN_Paused ? RUN_Running : RUN_Paused);
    return 1;
  }
  if (key >= SCAN_1 && key <= SCAN_0) GroupKey(s, key - SCAN_1);
  ModeKey(s, key);
  return -1;
}

} // namespace

int GameDialog(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  if (msg == MSG_Attach) {
    item->State = std::make_unique<game_controller>(*item, ViewWorld(*item));
    item->SetFocus();
  } else if (msg == MSG_Detach) {
    item->State.reset();
  } else if (game_controller *c = StateOf<game_controller>(*item)) {
    const screen s = ScreenOf(*item, *c);
    int result = -1;
    switch (msg) {
    case MSG_Update:
      result = Update(s);
      break;
    case MSG_Draw:
      if (a) Draw(s, *reinterpret_cast<renderer *>(a));
      break;
    case MSG_LButtonDown:
    case MSG_LButtonUp:
    case MSG_MouseMove:
    case MSG_RButtonDown:
    case MSG_RButtonUp:
      result = Mouse(s, msg, a, b);
      break;
    case MSG_KeyDown:
      result = KeyDown(s, int(a));
      break;
    default:
      break;
    }
    if (result >= 0) return result;
  }
  return dialog_item::DefaultWorkFunction(item, msg, a, b);
}

game_controller *ControllerOf(dialog_system &dialogs) {
  dialog_item *item = dialogs.FindItem(ID_GameScreen);
  return item ? StateOf<game_controller>(*item) : nullptr;
}

void AddInGameWorkFunctions(work_function_table &table) {
  table.Add("GameDialog", GameDialog, DLG_Item);
  table.Add("GameView", GameView, DLG_GameView);
}
