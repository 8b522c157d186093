// The item icons: the usable carried items of the controller's item unit.
#include "dialogs/di_button.h"
#include "dialogs/dialog_system.h"
#include "frontend/hud/hud.h"
#include "frontend/hud/hud_access.h"
#include "frontend/hud/hud_parts.h"
#include "frontend/hud/hud_states.h"
#include "frontend/ingame/game_controller.h"
#include "frontend/shell/game_shell.h"
#include "graphics/renderer.h"
#include "world/items/item_type.h"
#include "world/units/unit_object.h"
#include "world/world.h"

namespace {

// The item tooltip's bottom edge lies this far above the screen's.
constexpr int HUD_ItemTooltipLift = 170;

di_ext_button *AsExtButton(dialog_item *item) {
  return item->IsKindOf(DLG_ExtButton) ? static_cast<di_ext_button *>(item) : nullptr;
}

// The item unit and the carried-item index of icon n; -1 without either.
int UsableItem(dialog_item &item, unit_object **unit) {
  game_controller *c = HudController(item);
  *unit = c ? c->ItemUnit() : nullptr;
  return *unit ? (*unit)->FindUsableItem(item.ID - ID_FirstItemIcon) : -1;
}

// The tooltip of an item type: its name and its description, the level
// texts NameText and NameText + 1.
std::u16string ItemTooltipText(const world &w, const object_type &type) {
  if (type.NameText < 0 || std::size_t(type.NameText) >= w.Texts.Count()) return {};
  const char16_t *name = w.Texts.Get(unsigned(type.NameText));
  const char16_t *about = w.Texts.Get(unsigned(type.NameText) + 1);
  return about && *about ? FormatText(u"%s\\n%s", {std::u16string(name), std::u16string(about)})
                         : std::u16string(name);
}

void ShowType(dialog_item &item, di_ext_button &button, item_icon_state &s, world &w, int32_t typeId) {
  s.PutBack(button);
  s.ShownType = typeId;
  object_type *type = w.FindType(typeId);
  if (!type) return;
  game_shell *shell = HudShell(item);
  if (sprite *icon = IconFrame(type); icon && shell) {
    auto compose = [&](sprite *own, std::unique_ptr<sprite> &made, sprite *&shown) {
      if (!own) return;
      made = shell->ComposeSprites(own, icon, 0, 0);
      if (made) shown = made.get();
    };
    compose(s.OwnMain, s.ComposedMain, button.MainSprite);
    compose(s.OwnAct, s.ComposedAct, button.ActSprite);
    compose(s.OwnPush, s.ComposedPush, button.PushSprite);
  }
  s.Tooltip = MakeTooltip(*item.Owner, ItemTooltipText(w, *type), item.Owner->SmallFont);
}

void Update(dialog_item &item, di_ext_button &button, item_icon_state &s) {
  unit_object *unit;
  const int i = UsableItem(item, &unit);
  world *w = unit ? unit->Host() : nullptr;
  if (i < 0 || !w) {
    // The item is gone: the icon shows the button's own pictures again.
    if (s.ShownType) {
      s.PutBack(button);
      s.ShownType = 0;
    }
    return;
  }
  const int32_t typeId = unit->Items[std::size_t(i)].TypeID;
  if (typeId != s.ShownType) ShowType(item, button, s, *w, typeId);
}

// A click on the icon: the item is used at once, or the controller waits
// for its point, target or place.
void Use(dialog_item &item) {
  unit_object *unit;
  const int i = UsableItem(item, &unit);
  game_controller *c = HudController(item);
  world *w = unit ? unit->Host() : nullptr;
  if (i < 0 || !c || !w) return;
  const int32_t typeId = unit->Items[std::size_t(i)].TypeID;
  c->ItemSlot = item.ID - ID_FirstItemIcon;
  c->ItemUse.User = unit->ID;
  c->ItemType = typeId;
  const item_type *type = As<item_type>(w->FindType(typeId));
  if (!type || Class(type->Flags) != CLASS_Item || Subclass(type->Flags) != 4) return;
  switch (type->Params[4]) {
  case 0: {
    item_use use;
    use.User = unit;
    use.Point = c->ItemUse.TargetPoint;
    unit->UseItem(i, EventArg(&use));
    break;
  }
  case 1:
    c->SetMode(MODE_Point);
    c->SubCommand = SUB_ItemUse;
    break;
  case 2:
    c->SetMode(MODE_Attack);
    c->SubCommand = SUB_ItemUse;
    break;
  case 3:
    c->SetMode(MODE_Place);
    c->SubCommand = SUB_ItemUse;
    break;
  }
}

void Drop(dialog_item &item) {
  game_controller *c = HudController(item);
  if (!c || c->Mode != MODE_Command) return;
  unit_object *unit;
  const int i = UsableItem(item, &unit);
  if (i >= 0) unit->DropItem(i);
}

} // namespace

void item_icon_state::PutBack(di_ext_button &button) {
  button.MainSprite = OwnMain;
  button.ActSprite = OwnAct;
  button.PushSprite = OwnPush;
  ComposedMain.reset();
  ComposedAct.reset();
  ComposedPush.reset();
  Tooltip.reset();
}

int GI_ItemIcon(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  di_ext_button *button = AsExtButton(item);
  if (!button) return dialog_item::DefaultWorkFunction(item, msg, a, b);
  item_icon_state *s = StateOf<item_icon_state>(*item);
  switch (msg) {
  case MSG_Attach:
    if (!s) {
      auto made = std::make_unique<item_icon_state>();
      made->OwnMain = button->MainSprite;
      made->OwnAct = button->ActSprite;
      made->OwnPush = button->PushSprite;
      item->State = std::move(made);
    }
    break;
  case MSG_Detach:
    if (s) s->PutBack(*button);
    item->State.reset();
    break;
  case MSG_Update:
    if (s && item->Owner) Update(*item, *button, *s);
    break;
  case MSG_Draw: {
    di_ext_button::DefaultWorkFunction(item, msg, a, b);
    if (s && s->Tooltip && button->Hover && a) {
      renderer &out = *reinterpret_cast<renderer *>(a);
      DrawScreenSprite(out, s->Tooltip.get(), out.Width - s->Tooltip->Width,
                       out.Height - s->Tooltip->Height - HUD_ItemTooltipLift);
    }
    return 1;
  }
  case MSG_LButtonUp:
    Use(*item);
    return 1;
  case MSG_RButtonUp:
    Drop(*item);
    break;
  case MSG_HitTest:
    return item->BoxTest(a, b);
  }
  return di_ext_button::DefaultWorkFunction(item, msg, a, b);
}
