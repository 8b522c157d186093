// The unit pictures of the selection, the weapon figures, the shield and
// the location icon.
#include <array>
#include <vector>

#include "dialogs/dialog_system.h"
#include "engine/text/text_table.h"
#include "frontend/hud/hud.h"
#include "frontend/hud/hud_access.h"
#include "frontend/hud/hud_leave.h"
#include "frontend/hud/hud_parts.h"
#include "frontend/hud/hud_states.h"
#include "frontend/ingame/di_game_view.h"
#include "frontend/ingame/game_controller.h"
#include "graphics/renderer.h"
#include "graphics/text/text_drawing.h"
#include "world/buildings/building_object.h"
#include "world/items/item_type.h"
#include "world/vehicles/vehicle_object.h"
#include "world/world.h"

namespace {

// Interface texts of the weapon figures: the label and the tooltip.
constexpr unsigned TEXT_WeaponLabel = 360, TEXT_WeaponTooltip = 361;
// The weapon tooltip's bottom edge on the screen.
constexpr int HUD_WeaponTooltipBottom = 430;

bool IsInfantry(const world_object *obj) {
  return obj && obj->Type && (obj->Type->GetKind() == KIND_Unit || obj->Type->GetKind() == KIND_UnitVariant);
}

// What the unit pictures show: the first selected member decides whether
// they are the selection, a building's occupants or a vehicle's crew.
struct shown_units {
  game_controller *Control = nullptr;
  world *World = nullptr;
  building_object *House = nullptr;
  vehicle_object *Car = nullptr;
  int Count = 0;

  unit_object *At(int i) const {
    if (i < 0 || i >= Count) return nullptr;
    if (House) return House->ResolveOccupant(House->Occupants[std::size_t(i)]);
    if (Car) return Car->CrewMember(std::size_t(i));
    return As<unit_object>(Control->SelectionAt(i));
  }
};

shown_units ShownUnits(dialog_item &item) {
  shown_units s;
  s.Control = HudController(item);
  s.World = s.Control ? s.Control->World() : nullptr;
  if (!s.World || s.Control->SelectionCount() == 0) return s;
  world_object *first = s.Control->SelectionAt(0);
  if ((s.House = As<building_object>(first)))
    s.Count = int(s.House->Occupants.Size());
  else if ((s.Car = As<vehicle_object>(first)))
    s.Count = int(s.Car->Crew().Size());
  else if (IsInfantry(first))
    s.Count = s.Control->SelectionCount();
  return s;
}

void DrawUnitIcon(dialog_item &item, renderer &out, const shown_units &shown, int i) {
  unit_object *unit = shown.At(i);
  if (!unit || !unit->Type) return;
  DrawScreenSprite(out, IconFrame(unit->Type), item.X + 1, item.Y + 1);
  if (unit->IsVehicle()) return;
  int barHeight = 0;
  const bank_range health = NamedRange(item, "HealthLineBigS", "HealthLineBigE");
  if (sprite *bar = item.Owner->BankSprite(
          BarFrame(health.First, health.Last, unit->Health, unit->UnitType()->MaxHealth))) {
    DrawScreenSprite(out, bar, item.X + (item.W - bar->Width) / 2, item.Y + item.H);
    barHeight = bar->Height;
  }
  if (shown.World->FindType(unit->WeaponType)) {
    const bank_range ammo = NamedRange(item, "AmmoLineBigS", "AmmoLineBigE");
    if (sprite *bar = item.Owner->BankSprite(BarFramePercent(ammo.First, ammo.Last, unit->GetAmmoPercent())))
      DrawScreenSprite(out, bar, item.X + (item.W - bar->Width) / 2, item.Y + item.H + barHeight + 1);
  }
  if (i == 0 && shown.Count == 1 && unit->NameText + 1 > 0)
    if (const char16_t *name = shown.World->Texts.Get(unsigned(unit->NameText + 1)))
      DrawString(item.X + item.W + 10, item.Y, name, item.Owner->SmallFont, &out);
}

// A click on member i's picture: with Shift it leaves the selection; the
// only member is centred in the view; among soldiers, the first click keeps
// those of the member's type and the next that member alone.
void ClickMember(dialog_item &item, game_controller &c, int i) {
  world_object *member = c.SelectionAt(i);
  if (!member) return;
  if (ShiftHeld(item)) {
    c.Deselect(member);
    return;
  }
  if (c.SelectionCount() == 1) {
    if (di_game_view *view = HudView(item)) {
      view->CameraX = fixed::FromRaw((member->X + member->SizeX / 2).Raw / 256 * 256);
      view->CameraY = fixed::FromRaw((member->Y + member->SizeY / 2).Raw / 256 * 256);
      view->CameraZ = fixed(0);
    }
    return;
  }
  if (!IsInfantry(c.SelectionAt(0))) return;
  std::vector<world_object *> members;
  bool allAlike = true;
  for (int k = 0; k < c.SelectionCount(); ++k) {
    world_object *m = c.SelectionAt(k);
    members.push_back(m);
    if (m && m->Type != member->Type) allAlike = false;
  }
  for (world_object *m : members)
    if (m && (allAlike ? m != member : m->Type != member->Type)) c.Deselect(m);
}

// A right click on picture i: an occupant or a passenger of an own
// building or vehicle gets out; an own soldier leaves the selection.
void RightClickMember(const shown_units &shown, int i) {
  world_object *first = shown.Control->SelectionAt(0);
  if (!first || first->Side != shown.World->OwnSide || i < 0) return;
  if (shown.House) {
    if (i < shown.Count) LetOut(*shown.World, shown.House->Occupants[std::size_t(i)], true);
  } else if (shown.Car) {
    if (i < shown.Count) LetOut(*shown.World, shown.Car->Crew()[std::size_t(i)], false);
  } else if (i < shown.Count) {
    shown.Control->Deselect(shown.Control->SelectionAt(i));
  }
}

} // namespace

int GI_ObjectIcon(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  const int i = item->ID - ID_FirstSelectionIcon;
  switch (msg) {
  case MSG_Draw: {
    const int r = di_static::DefaultWorkFunction(item, msg, a, b);
    const shown_units shown = ShownUnits(*item);
    if (a && shown.World) DrawUnitIcon(*item, *reinterpret_cast<renderer *>(a), shown, i);
    return r;
  }
  case MSG_LButtonDown:
    if (game_controller *c = HudController(*item))
      if (i >= 0 && i < c->SelectionCount()) ClickMember(*item, *c, i);
    break;
  case MSG_RButtonDown: {
    const shown_units shown = ShownUnits(*item);
    if (shown.World) RightClickMember(shown, i);
    return 1;
  }
  case MSG_HitTest:
    return item->BoxTest(a, b);
  }
  return di_static::DefaultWorkFunction(item, msg, a, b);
}

namespace {

// The four weapon figures of the unit's weapon when it is an item type of
// subclass 2 or 3; false when they cannot all be had (another weapon, a
// missing ammunition type, a divisor of 0).
bool WeaponFigures(world &w, const unit_object &unit, std::array<int32_t, 4> &out) {
  const item_type *weapon = As<item_type>(w.FindType(unit.WeaponType));
  if (!weapon || weapon->Params[0] == 0) return false;
  out[3] = 1440 / weapon->Params[0];
  switch (Subclass(weapon->Flags)) {
  case 2:
    out[0] = weapon->Params[2];
    out[1] = weapon->Params[4];
    out[2] = weapon->Params[6];
    return true;
  case 3: {
    const item_type *ammo = As<item_type>(w.FindType(weapon->Params[2]));
    if (!ammo) return false;
    out[0] = int8_t(ammo->Params[3] & 0xFF);
    out[1] = int8_t((ammo->Params[3] >> 16) & 0xFF);
    out[2] = int8_t(ammo->Params[4] & 0xFF);
    return true;
  }
  }
  return false;
}

void UpdateWeaponFigures(dialog_item &item, attack_icon_state &s) {
  game_controller *c = HudController(item);
  if (!c || !c->World() || c->SelectionCount() != 1) return;
  const unit_object *unit = As<unit_object>(c->SelectionAt(0));
  std::array<int32_t, 4> figures{};
  if (!unit || !WeaponFigures(*c->World(), *unit, figures)) {
    s.Shown = false;
    s.Label.clear();
    s.Tooltip.reset();
    return;
  }
  if (s.Shown && figures == s.Figures) return;
  s.Figures = figures;
  s.Shown = true;
  dialog_system &d = *item.Owner;
  auto format = [&](unsigned entry) {
    return FormatText(d.InterfaceText(int(entry)),
                      {int64_t(figures[0]), int64_t(figures[1]), int64_t(figures[2]), int64_t(figures[3])});
  };
  s.Label = format(TEXT_WeaponLabel);
  s.Tooltip = MakeTooltip(d, format(TEXT_WeaponTooltip), d.SmallFont);
}

} // namespace

int GI_AttackIcon(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  attack_icon_state *s = StateOf<attack_icon_state>(*item);
  switch (msg) {
  case MSG_Attach:
    if (!s) item->State = std::make_unique<attack_icon_state>();
    break;
  case MSG_Detach:
    item->State.reset();
    break;
  case MSG_Update:
    if (s && item->Owner) UpdateWeaponFigures(*item, *s);
    break;
  case MSG_Draw: {
    di_static::DefaultWorkFunction(item, msg, a, b);
    if (!s || !a || !item->Owner) return 1;
    renderer &out = *reinterpret_cast<renderer *>(a);
    if (!s->Label.empty())
      DrawString(item->X + item->W + 10, item->Y, s->Label.c_str(), item->Owner->SmallFont, &out);
    if (s->Tooltip && s->Hover)
      DrawScreenSprite(out, s->Tooltip.get(), out.Width - s->Tooltip->Width,
                       HUD_WeaponTooltipBottom - s->Tooltip->Height);
    return 1;
  }
  case MSG_MouseEnter:
  case MSG_MouseLeave:
    if (s) s->Hover = msg == MSG_MouseEnter;
    break;
  case MSG_HitTest:
    return item->BoxTest(a, b);
  }
  return di_static::DefaultWorkFunction(item, msg, a, b);
}

int GI_ShieldIcon(dialog_item *, int, intptr_t, intptr_t) {
  return 0;
}

int GI_LocationIcon(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  if (msg == MSG_HitTest) return item->BoxTest(a, b);
  if (msg != MSG_Draw) return di_static::DefaultWorkFunction(item, msg, a, b);
  game_controller *c = HudController(*item);
  if (!c || c->SelectionCount() == 0) return 1;
  di_static::DefaultWorkFunction(item, msg, a, b);
  world_object *first = c->SelectionAt(0);
  if (a && (As<building_object>(first) || As<vehicle_object>(first)))
    DrawScreenSprite(*reinterpret_cast<renderer *>(a), IconFrame(first->Type), item->X, item->Y);
  return 1;
}
