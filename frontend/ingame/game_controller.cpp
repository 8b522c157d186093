#include "frontend/ingame/game_controller.h"

#include <algorithm>
#include <cmath>

#include "control/behaviours/behaviour.h"
#include "control/units/unit_mind.h"
#include "dialogs/dialog_system.h"
#include "engine/script/script_interpreter.h"
#include "engine/trig_tables.h"
#include "frontend/ingame/di_game_view.h"
#include "graphics/renderer.h"
#include "graphics/sprites/line_sprite.h"
#include "graphics/sprites/sprite.h"
#include "graphics/text/font.h"
#include "graphics/text/text_drawing.h"
#include "platform/clock.h"
#include "world/buildings/building_object.h"
#include "world/buildings/building_type.h"
#include "world/combat/combat_rules.h"
#include "world/objects/world_object.h"
#include "world/types/object_kinds.h"
#include "world/units/unit_object.h"
#include "world/vehicles/vehicle_object.h"
#include "world/weapons/weapon_type.h"
#include "world/world.h"

namespace {

constexpr int32_t Pixels(int px) {
  return px * 256;
}

bool IsSoldier(const world_object *obj) {
  return obj && (obj->GetKind() == KIND_Unit || obj->GetKind() == KIND_UnitVariant);
}
bool IsVehicleObject(const world_object *obj) {
  return obj && obj->GetKind() == KIND_Vehicle;
}
bool IsBuildingObject(const world_object *obj) {
  return obj && obj->GetKind() == KIND_Building;
}
bool IsHiddenObject(const world_object *obj) {
  return obj && (obj->Flags & OF_Hidden);
}
bool Gone(const world_object *obj) {
  return !obj || (obj->Flags & OF_Removed);
}
bool HasCrew(const world_object *obj) {
  const vehicle_object *v = As<vehicle_object>(obj);
  return v && v->Crew().Size() > 0;
}
bool HasOccupants(world_object *obj) {
  const building_object *b = As<building_object>(obj);
  return b && b->HasOccupants();
}

// The centre of an object's box at z 0.
point2d Centre(const world_object &obj) {
  return point2d(obj.X + fixed::FromRaw(obj.SizeX.Raw / 2), obj.Y + fixed::FromRaw(obj.SizeY.Raw / 2));
}

// Every behaviour of the unit's list erased, a new one appended.
void Replace(world_object *obj, std::unique_ptr<behaviour> next) {
  unit_object *unit = As<unit_object>(obj);
  unit_mind *mind = unit ? MindOf(*unit) : nullptr;
  if (!mind || !next) return;
  mind->List.Clear();
  mind->List.Append(std::move(next));
}

template <typename B> std::unique_ptr<behaviour> WithTarget(int32_t id) {
  auto b = std::make_unique<B>();
  b->Target = id;
  return b;
}

template <typename B> std::unique_ptr<behaviour> WithPoint(point2d p) {
  auto b = std::make_unique<B>();
  b->Point = p;
  return b;
}

// The level's indicator of the flags' low byte (a random one), spawned at
// the point at z 0.
void SpawnIndicator(world &w, uint32_t lowByte, point2d at) {
  if (object_type *type = w.Types.GetRandomType(0xFF, lowByte)) w.SpawnObject(*type, at.x, at.y, fixed());
}
constexpr uint32_t INDICATOR_Move = 0x68;
constexpr uint32_t INDICATOR_Attack = 0x58;

// The range of the unit's primary weapon; 0 without one.
int32_t WeaponRange(world &w, world_object *obj) {
  unit_object *unit = As<unit_object>(obj);
  const weapon_type *weapon = unit ? As<weapon_type>(w.FindType(unit->WeaponType)) : nullptr;
  return weapon ? weapon->Range : 0;
}

struct formation_slot {
  int32_t Along, Across;
};
constexpr formation_slot FormationSlots[CONTROL_MaxSelection] = {
    {-256, 0},    {256, -256}, {256, 256},   {256, -768}, {256, 768}, {768, 0},     {768, -512}, {768, 512},
    {1280, -256}, {1280, 256}, {1280, -768}, {1280, 768}, {1792, 0},  {1792, -512}, {1792, 512},
};

} // namespace

int SelectionRank(uint32_t typeFlags) {
  static constexpr int Ranks[9] = {0, 10, 6, 7, 9, 8, 3, 4, 5};
  const uint32_t sub = Subclass(typeFlags);
  return sub < 9 ? Ranks[sub] : 0;
}

std::u16string CutHint(const char16_t *text, std::size_t max) {
  if (!text) return {};
  // The text drawer's escapes: "\n", "\c<r g b>" (ended by '>' or a third
  // blank), and a backslash before any other character. A cut is allowed
  // only where no escape is open and no surrogate pair is split.
  enum { NORMAL, BACKSLASH, AFTER_C, IN_COLOUR } state = NORMAL;
  int blanks = 0;
  std::size_t best = 0;
  std::size_t i = 0;
  for (;; ++i) {
    if (i > max) break;
    const bool splitsPair = i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF;
    if (state == NORMAL && !splitsPair) best = i;
    const char16_t c = text[i];
    if (!c) break;
    if (c == u'\\') {
      state = BACKSLASH;
      continue;
    }
    switch (state) {
    case BACKSLASH:
      state = c == u'c' ? AFTER_C : NORMAL;
      break;
    case AFTER_C:
      state = c == u'<' ? IN_COLOUR : NORMAL;
      blanks = 0;
      break;
    case IN_COLOUR:
      if (c == u'>' || (c == u' ' && ++blanks > 2)) state = NORMAL;
      break;
    case NORMAL:
      break;
    }
  }
  return std::u16string(text, best);
}

game_controller::game_controller(dialog_item &item, world *shown) : Screen(item), Shown(shown) {}

game_controller::~game_controller() = default;

// ---- Selection --------------------------------------------------------------

world_object *game_controller::SelectionAt(int i) const {
  if (!Shown || i < 0 || i >= int(Selection.size())) return nullptr;
  return Shown->Objects.GetObject(Selection[std::size_t(i)]);
}

bool game_controller::IsSelected(const world_object *obj) const {
  return obj && std::find(Selection.begin(), Selection.end(), obj->ID) != Selection.end();
}

void game_controller::Select(world_object *obj) {
  if (!Shown || Gone(obj) || IsDead(obj) || IsHiddenObject(obj) || !obj->Type) return;
  if (Shown->Objects.GetObject(obj->ID) != obj) return;
  if (IsBuildingObject(obj)) {
    const building_type *type = As<building_type>(obj->Type);
    if (!type || type->Capacity == 0) return;
  }
  if (IsVehicleObject(obj) || IsBuildingObject(obj)) {
    ClearSelection();
    Selection.push_back(obj->ID);
    return;
  }
  if (!IsSoldier(obj)) return;
  // Members gone from the world make no room and set no rules.
  std::erase_if(Selection, [&](int32_t id) { return Shown->Objects.GetObject(id) == nullptr; });
  if (world_object *first = SelectionAt(0))
    if ((IsSoldier(first) && first->Side != Shown->OwnSide) || !IsSoldier(first)) ClearSelection();
  if (IsSelected(obj) || int(Selection.size()) >= CONTROL_MaxSelection) return;
  const int rank = SelectionRank(obj->Type->Flags);
  auto at = Selection.begin();
  for (; at != Selection.end(); ++at) {
    const world_object *member = Shown->Objects.GetObject(*at);
    if (member && member->Type && SelectionRank(member->Type->Flags) < rank) break;
  }
  Selection.insert(at, obj->ID);
}

void game_controller::Deselect(world_object *obj) {
  if (!obj) return;
  auto at = std::find(Selection.begin(), Selection.end(), obj->ID);
  if (at != Selection.end()) Selection.erase(at);
}

void game_controller::ClearSelection() {
  Selection.clear();
}

void game_controller::SelectAt(bool add) {
  if (DragRect.X1 == DragRect.X2 && DragRect.Y1 == DragRect.Y2) {
    world_object *hovered = Hovered();
    if (add) {
      if (IsSelected(hovered))
        Deselect(hovered);
      else
        Select(hovered);
    } else {
      ClearSelection();
      Select(hovered);
    }
    return;
  }
  const di_game_view *view = View();
  if (!view || !Shown) return;
  object_array<world_object> found;
  view->ObjectsInRect(DragRect, found);
  if (!add) ClearSelection();
  const int32_t own = Shown->OwnSide;
  auto free = [&](world_object *obj) {
    return !Gone(obj) && !IsHiddenObject(obj) && !IsDead(obj) && !IsSelected(obj);
  };
  bool anySoldier = false, anyManned = false;
  for (world_object *obj : found) {
    if (obj->Side != own) continue;
    anySoldier |= IsSoldier(obj);
    anyManned |= HasCrew(obj) || HasOccupants(obj);
  }
  if (anySoldier) {
    for (world_object *obj : found)
      if (obj->Side == own && IsSoldier(obj) && free(obj)) Select(obj);
    return;
  }
  if (anyManned) {
    for (world_object *obj : found)
      if (obj->Side == own && (IsVehicleObject(obj) || IsBuildingObject(obj)) && free(obj)) {
        ClearSelection();
        Select(obj);
        return;
      }
    return;
  }
  for (world_object *obj : found)
    if (free(obj)) {
      ClearSelection();
      Select(obj);
      return;
    }
}

// ---- Groups -----------------------------------------------------------------

bool game_controller::StoreGroup(int g) {
  if (g < 0 || g >= CONTROL_Groups || Selection.empty() || !Shown) return false;
  std::vector<int32_t> &group = Groups[std::size_t(g)];
  group.clear();
  for (int i = 0; i < SelectionCount(); ++i)
    if (world_object *obj = SelectionAt(i); !IsDead(obj) && obj->Side == Shown->OwnSide)
      group.push_back(obj->ID);
  return true;
}

bool game_controller::RecallGroup(int g, bool add) {
  if (g < 0 || g >= CONTROL_Groups || Groups[std::size_t(g)].empty() || !Shown) return false;
  if (!add) ClearSelection();
  // Select may not change the group, but copy it: it is short.
  const std::vector<int32_t> group = Groups[std::size_t(g)];
  for (int32_t id : group)
    if (world_object *obj = Shown->Objects.GetObject(id); !IsDead(obj) && obj->Side == Shown->OwnSide)
      Select(obj);
  return true;
}

bool game_controller::SelectionCentre(fixed &x, fixed &y) const {
  if (Selection.empty() || !Shown) return false;
  int64_t sx = 0, sy = 0;
  for (int i = 0; i < SelectionCount(); ++i) {
    const world_object *obj = SelectionAt(i);
    if (IsDead(obj) || obj->Side != Shown->OwnSide) continue;
    sx += (obj->X + fixed::FromRaw(obj->SizeX.Raw / 2)).ToInt();
    sy += (obj->Y + fixed::FromRaw(obj->SizeY.Raw / 2)).ToInt();
  }
  const int64_t n = int64_t(Selection.size());
  x = fixed(int(sx / n));
  y = fixed(int(sy / n));
  return true;
}

saved_selection game_controller::SavedGroups() const {
  saved_selection saved;
  auto live = [&](const std::vector<int32_t> &ids) {
    std::vector<int32_t> kept;
    for (int32_t id : ids)
      if (Shown && !IsDead(Shown->Objects.GetObject(id))) kept.push_back(id);
    return kept;
  };
  saved.Selection = live(Selection);
  for (int g = 0; g < CONTROL_Groups; ++g)
    saved.Groups[std::size_t(g)] = live(Groups[std::size_t(g)]);
  saved.LastGroup = LastGroup;
  return saved;
}

void game_controller::RestoreGroups(const saved_selection &saved) {
  ClearSelection();
  if (!Shown) return;
  for (int32_t id : saved.Selection)
    Select(Shown->Objects.GetObject(id));
  for (int g = 0; g < CONTROL_Groups; ++g) {
    std::vector<int32_t> &group = Groups[std::size_t(g)];
    group.clear();
    for (int32_t id : saved.Groups[std::size_t(g)])
      if (id != 0 && Shown->Objects.GetObject(id) && group.size() < std::size_t(CONTROL_MaxSelection) &&
          std::find(group.begin(), group.end(), id) == group.end())
        group.push_back(id);
  }
  LastGroup = saved.LastGroup >= 0 && saved.LastGroup < CONTROL_Groups ? saved.LastGroup : 0;
}

// ---- Hover and the item unit ------------------------------------------------

world_object *game_controller::Hovered() const {
  return Shown && HoveredId ? Shown->Objects.GetObject(HoveredId) : nullptr;
}

void game_controller::SetHovered(world_object *obj) {
  HoveredId = obj ? obj->ID : 0;
}

unit_object *game_controller::ItemUnit() const {
  return Shown && ItemUnitId ? As<unit_object>(Shown->Objects.GetObject(ItemUnitId)) : nullptr;
}

di_game_view *game_controller::View() const {
  dialog_item *item = Screen.Owner ? Screen.Owner->FindItem(ID_GameView) : nullptr;
  return item && item->IsKindOf(DLG_GameView) ? static_cast<di_game_view *>(item) : nullptr;
}

bool game_controller::CheckInvariants() const {
  auto ok = [](const std::vector<int32_t> &ids) {
    if (ids.size() > std::size_t(CONTROL_MaxSelection)) return false;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (ids[i] == 0) return false;
      for (std::size_t j = i + 1; j < ids.size(); ++j)
        if (ids[i] == ids[j]) return false;
    }
    return true;
  };
  if (!ok(Selection)) return false;
  for (const auto &group : Groups)
    if (!ok(group)) return false;
  // Rank order among the members that still resolve.
  int previous = 1 << 30;
  for (int i = 0; i < SelectionCount(); ++i) {
    const world_object *obj = SelectionAt(i);
    if (!obj || !obj->Type || !IsSoldier(obj)) continue;
    const int rank = SelectionRank(obj->Type->Flags);
    if (rank > previous) return false;
    previous = rank;
  }
  return true;
}

// ---- The drag rectangle -----------------------------------------------------

void game_controller::MakeDragRect() {
  if (!DragRect.HasArea()) return;
  static constexpr uint8_t White[3] = {255, 255, 255};
  HLine = CreateHLineSprite(DragRect.X2 - DragRect.X1, White);
  VLine = CreateVLineSprite(DragRect.Y2 - DragRect.Y1, White);
}

void game_controller::DrawDragRect(renderer &out) {
  if (!DragRect.HasArea()) return;
  if (HLine) {
    out.DrawSprite(HLine.get(), DragRect.X1, DragRect.Y1, 1, nullptr, false);
    out.DrawSprite(HLine.get(), DragRect.X1, DragRect.Y2, 1, nullptr, false);
  }
  if (VLine) {
    out.DrawSprite(VLine.get(), DragRect.X1, DragRect.Y1, 1, nullptr, false);
    out.DrawSprite(VLine.get(), DragRect.X2, DragRect.Y1, 1, nullptr, false);
  }
}

// ---- Commands ---------------------------------------------------------------

void game_controller::MoveTo(point2d point) {
  if (!Shown) return;
  std::vector<world_object *> movers;
  for (int i = 0; i < SelectionCount(); ++i) {
    world_object *obj = SelectionAt(i);
    const unit_object *unit = As<unit_object>(obj);
    if (unit && (IsSoldier(obj) || IsVehicleObject(obj)) && (unit->Abilities & CAP_Move))
      movers.push_back(obj);
  }
  if (movers.empty()) return;
  std::stable_sort(movers.begin(), movers.end(), [&](world_object *a, world_object *b) {
    return WeaponRange(*Shown, a) < WeaponRange(*Shown, b);
  });
  const box3d &bounds = Shown->Bounds;
  const fixed margin = fixed::FromRaw(Pixels(CONTROL_MoveMargin));
  auto clamp = [&](fixed v, fixed lo, fixed hi) { return lo > hi ? lo : std::clamp(v, lo, hi); };
  auto inside = [&](point2d p) {
    return point2d(clamp(p.x, bounds.x0 + margin, bounds.x1 - margin),
                   clamp(p.y, bounds.y0 + margin, bounds.y1 - margin));
  };
  if (movers.size() == 1) {
    const point2d target = inside(point);
    Replace(movers[0], std::make_unique<behaviour_move>(target.x, target.y));
    SpawnIndicator(*Shown, INDICATOR_Move, target);
    return;
  }
  const int32_t n = int32_t(movers.size());
  int32_t mx = 0, my = 0;
  for (world_object *obj : movers) {
    mx += obj->X.Raw / n;
    my += obj->Y.Raw / n;
  }
  const double angle = std::atan2(double(my) - point.y.Raw, double(point.x.Raw) - mx);
  const uint8_t a = uint8_t(int32_t(std::trunc(angle * 40.7437)));
  const uint8_t t = uint8_t(128 - a);
  const int64_t co = CosineTable[t], si = SineTable[t];
  for (std::size_t i = 0; i < movers.size(); ++i) {
    const formation_slot &slot = FormationSlots[i];
    const int64_t step = CONTROL_FormationStep;
    const int32_t x =
        point.x.Raw + int32_t((step * co * slot.Along) >> 8) - int32_t((step * si * slot.Across) >> 8);
    const int32_t y =
        point.y.Raw + int32_t((step * si * slot.Along) >> 8) + int32_t((step * co * slot.Across) >> 8);
    const point2d target = inside(point2d(fixed::FromRaw(x), fixed::FromRaw(y)));
    Replace(movers[i], std::make_unique<behaviour_move>(target.x, target.y));
    SpawnIndicator(*Shown, INDICATOR_Move, target);
  }
}

void game_controller::Attack(int32_t id) {
  world_object *target = Shown ? Shown->Objects.GetObject(id) : nullptr;
  if (!target) return;
  for (int i = 0; i < SelectionCount(); ++i) {
    world_object *obj = SelectionAt(i);
    const unit_object *unit = As<unit_object>(obj);
    if (unit && obj != target && (unit->Abilities & CAP_Attack))
      Replace(obj, WithTarget<behaviour_attack>(id));
  }
  SpawnIndicator(*Shown, INDICATOR_Attack, Centre(*target));
}

namespace {

// The soldiers of the selection with all of the capability bits (0: any),
// never the target itself.
template <typename Each>
void ForSoldiers(game_controller &c, uint32_t caps, const world_object *target, Each each) {
  for (int i = 0; i < c.SelectionCount(); ++i) {
    world_object *obj = c.SelectionAt(i);
    const unit_object *unit = As<unit_object>(obj);
    if (!unit || !IsSoldier(obj) || obj == target) continue;
    if (caps && (unit->Abilities & caps) != caps) continue;
    each(obj);
  }
}

} // namespace

void game_controller::EnterBuilding(int32_t id) {
  world_object *target = Shown ? Shown->Objects.GetObject(id) : nullptr;
  if (!target) return;
  ForSoldiers(*this, 0, target,
              [&](world_object *obj) { Replace(obj, WithTarget<behaviour_enter_building>(id)); });
  SpawnIndicator(*Shown, INDICATOR_Attack, Centre(*target));
}

void game_controller::BoardVehicle(int32_t id) {
  world_object *target = Shown ? Shown->Objects.GetObject(id) : nullptr;
  if (!target) return;
  ForSoldiers(*this, 0, target, [&](world_object *obj) { Replace(obj, WithTarget<behaviour_board>(id)); });
}

void game_controller::PickUp(int32_t id) {
  world_object *target = Shown ? Shown->Objects.GetObject(id) : nullptr;
  if (!target) return;
  world_object *chosen = nullptr;
  int lowest = 100;
  ForSoldiers(*this, 0, target, [&](world_object *obj) {
    const int percent = As<unit_object>(obj)->GetAmmoPercent();
    if (percent < lowest) {
      lowest = percent;
      chosen = obj;
    }
  });
  if (chosen) Replace(chosen, WithTarget<behaviour_pick_up>(id));
}

void game_controller::Guard() {
  ForSoldiers(*this, 0, nullptr,
              [&](world_object *obj) { Replace(obj, std::make_unique<behaviour_guard>()); });
}

void game_controller::DownUp() {
  bool anyStanding = false;
  ForSoldiers(*this, CAP_Lie, nullptr,
              [&](world_object *obj) { anyStanding |= As<unit_object>(obj)->Lying == 0; });
  ForSoldiers(*this, CAP_Lie, nullptr, [&](world_object *obj) {
    unit_object *unit = As<unit_object>(obj);
    unit->Lying = anyStanding ? 1 : 0;
    unit->Action.SetAction(*unit, unit_action(anyStanding ? UA_Lie : UA_Stand), false);
  });
}

void game_controller::Attack2(int32_t id) {
  world_object *target = Shown ? Shown->Objects.GetObject(id) : nullptr;
  if (!target) return;
  ForSoldiers(*this, CAP_Attack2, target,
              [&](world_object *obj) { Replace(obj, WithTarget<behaviour_attack2>(id)); });
}

void game_controller::Treat(int32_t id) {
  world_object *target = Shown ? Shown->Objects.GetObject(id) : nullptr;
  if (!target) return;
  ForSoldiers(*this, CAP_Heal, target,
              [&](world_object *obj) { Replace(obj, WithTarget<behaviour_treat>(id)); });
}

void game_controller::Repair(int32_t id) {
  world_object *target = Shown ? Shown->Objects.GetObject(id) : nullptr;
  if (!target) return;
  ForSoldiers(*this, CAP_Repair, target,
              [&](world_object *obj) { Replace(obj, WithTarget<behaviour_repair>(id)); });
}

void game_controller::Agitate(point2d) {}

void game_controller::LayMine(point2d point) {
  ForSoldiers(*this, CAP_LayMine, nullptr,
              [&](world_object *obj) { Replace(obj, WithPoint<behaviour_lay_mine>(point)); });
}

void game_controller::ClearMines(point2d point) {
  ForSoldiers(*this, CAP_ClearMines, nullptr,
              [&](world_object *obj) { Replace(obj, WithPoint<behaviour_clear_mines>(point)); });
}

// ---- HUD visibility ---------------------------------------------------------

void game_controller::UpdateSelectionIcons(dialog_item &item) {
  dialog_system *dialogs = item.Owner;
  if (!dialogs) return;
  int shown = 0;
  world_object *first = SelectionAt(0);
  if (Selection.empty() || !first)
    shown = 0;
  else if (IsSoldier(first))
    shown = SelectionCount();
  else if (const building_object *b = As<building_object>(first))
    shown = int(b->Occupants.Size());
  else if (const vehicle_object *v = As<vehicle_object>(first))
    shown = int(v->Crew().Size());
  for (int i = 0; i < CONTROL_MaxSelection; ++i)
    dialogs->ShowItem(ID_FirstSelectionIcon + i, i < shown);
}

void game_controller::UpdateCommandButtons(dialog_item &item) {
  ItemUnitId = 0;
  UpdateSelectionIcons(item);
  if (!Shown) return;
  const int32_t own = Shown->OwnSide;
  // The selection cleaned: gone members always, a sole member when dead or
  // hidden, one of several also when it is not of the own side.
  if (Selection.size() == 1) {
    world_object *obj = SelectionAt(0);
    if (IsDead(obj) || IsHiddenObject(obj)) Selection.clear();
  } else {
    std::erase_if(Selection, [&](int32_t id) {
      world_object *obj = Shown->Objects.GetObject(id);
      return IsDead(obj) || IsHiddenObject(obj) || obj->Side != own;
    });
  }
  // Groups forget what has left the world before its id can be reused.
  for (auto &group : Groups)
    std::erase_if(group, [&](int32_t id) { return Shown->Objects.GetObject(id) == nullptr; });
  if (HoveredId && !Hovered()) HoveredId = 0;

  uint32_t flags = 0;
  for (int i = 0; i < SelectionCount(); ++i) {
    world_object *obj = SelectionAt(i);
    if (!obj || obj->Side != own) continue;
    if (IsSoldier(obj)) {
      flags |= As<unit_object>(obj)->Abilities;
      if (!ItemUnitId) ItemUnitId = obj->ID;
    } else if (IsVehicleObject(obj) && HasCrew(obj)) {
      flags |= As<unit_object>(obj)->Abilities | CAP_Leave;
    } else if (IsBuildingObject(obj) && HasOccupants(obj)) {
      flags |= CAP_Leave;
    }
  }

  dialog_system *dialogs = item.Owner;
  if (!dialogs) return;
  auto showButtons = [&](bool show) {
    for (int k = 0; k < CONTROL_CommandButtons; ++k)
      dialogs->ShowItem(ID_FirstCommandButton + k, show);
  };
  world_object *first = SelectionAt(0);
  if (!first) {
    showButtons(false);
    dialogs->ShowItem(ID_CancelButton, false);
    dialogs->ShowItem(ID_UnitPanel, false);
    return;
  }
  if (IsSoldier(first)) {
    dialogs->ShowItem(ID_UnitPanel, false);
  } else if (IsBuildingObject(first) || IsVehicleObject(first)) {
    dialogs->ShowItem(ID_UnitPanel, true);
  } else {
    showButtons(false);
    dialogs->ShowItem(ID_UnitPanel, false);
    return;
  }
  if (first->Side == own) {
    if (Mode == MODE_Command) {
      for (int k = 0; k < CONTROL_CommandButtons; ++k)
        dialogs->ShowItem(ID_FirstCommandButton + k, (flags >> k) & 1);
      dialogs->ShowItem(ID_CancelButton, false);
    } else if (Mode == MODE_Point || Mode == MODE_Attack || Mode == MODE_Friend || Mode == MODE_Place) {
      showButtons(false);
      dialogs->ShowItem(ID_CancelButton, true);
    }
  } else {
    showButtons(false);
    if (IsSoldier(first)) dialogs->ShowItem(ID_CancelButton, false);
  }
}

// ---- Bars and the cursor ----------------------------------------------------

namespace {

// A bank range named by the interface script; both 0 when not named.
struct bar_range {
  int First = 0, Last = 0;
};

struct bar_painter {
  dialog_system *Dialogs;
  world &Host;
  const di_game_view &View;
  bar_range Health, Ammo;

  // The screen point of the object's base in the view (the view's camera,
  // its size), raised by nothing; lying units stand 30 px lower.
  void ScreenOf(const world_object &obj, int &sx, int &sy) const {
    const int64_t dx = int64_t(obj.X.Raw) - View.CameraX.Raw;
    const int64_t dy = int64_t(obj.Y.Raw) - View.CameraY.Raw;
    sx = int((((dx - dy) * 221) >> 8) / 256) + (View.W >> 1);
    sy = int(((dx + dy) >> 1) / 256) - obj.Z.Raw / 256 + (View.H >> 1);
    if (const unit_object *unit = As<unit_object>(&obj); unit && unit->Lying) sy += 30;
  }
  sprite *Frame(const bar_range &range, int64_t step) const {
    if (!Dialogs || range.First <= 0 || range.Last < range.First) return nullptr;
    return Dialogs->BankSprite(int(std::clamp<int64_t>(range.First + step, range.First, range.Last)));
  }
  sprite *HealthBar(const unit_object &unit) const {
    const int32_t max = unit.UnitType() ? unit.UnitType()->MaxHealth : 0;
    const int64_t span = Health.Last - Health.First;
    // A type without health has an empty bar, never a division by 0.
    return Frame(Health, max > 0 ? span * unit.Health / max : 0);
  }
  // Both bars of a unit; answers the top of the health bar (for the name).
  void Bars(renderer &out, world_object &obj, int &top) const {
    unit_object *unit = As<unit_object>(&obj);
    int sx, sy;
    ScreenOf(obj, sx, sy);
    top = sy - obj.SizeZ.Raw / 256 - 10;
    if (!unit) return;
    if (sprite *bar = HealthBar(*unit)) out.DrawSprite(bar, sx - bar->Width / 2, top, 0, nullptr, false);
    if (Host.FindType(unit->WeaponType)) {
      const double p = std::clamp(unit->GetAmmoPercent() * 0.01, 0.0, 1.0);
      if (sprite *bar = Frame(Ammo, int64_t(std::trunc(p * (Ammo.Last - Ammo.First)))))
        out.DrawSprite(bar, sx - bar->Width / 2, sy - obj.SizeZ.Raw / 256 - 7, 0, nullptr, false);
    }
  }
};

} // namespace

void game_controller::NameBars() {
  script_interpreter *script = Screen.Owner ? Screen.Owner->Services.Script : nullptr;
  if (!script || (Bars[0] > 0 && Bars[2] > 0)) return;
  static constexpr const char *Names[4] = {"HealthLineS", "HealthLineE", "AmmoLineS", "AmmoLineE"};
  for (int i = 0; i < 4; ++i)
    Bars[i] = script->NameToSprite(Names[i]);
}

void game_controller::DrawSelectionBars(renderer &out) {
  const di_game_view *view = View();
  if (!Shown || !view || Selection.empty()) return;
  NameBars();
  bar_painter paint{Screen.Owner, *Shown, *view, {Bars[0], Bars[1]}, {Bars[2], Bars[3]}};
  for (int i = 0; i < SelectionCount(); ++i) {
    world_object *obj = SelectionAt(i);
    if (!obj || !(IsSoldier(obj) || IsVehicleObject(obj))) continue;
    int top;
    paint.Bars(out, *obj, top);
  }
}

void game_controller::DrawCursorInfo(renderer &out) {
  dialog_system *dialogs = Screen.Owner;
  world_object *obj = Hovered();
  int slot = 0;
  const di_game_view *view = View();
  if (Shown && view && obj && (IsSoldier(obj) || IsVehicleObject(obj) || IsBuildingObject(obj)) &&
      !IsDead(obj) && !IsHiddenObject(obj)) {
    if (IsSoldier(obj) || IsVehicleObject(obj)) {
      NameBars();
      bar_painter paint{dialogs, *Shown, *view, {Bars[0], Bars[1]}, {Bars[2], Bars[3]}};
      int top;
      paint.Bars(out, *obj, top);
      const font *small = dialogs ? dialogs->SmallFont : nullptr;
      if (small && obj->NameText != 0 && obj->NameText > 0 &&
          std::size_t(obj->NameText) < Shown->Texts.Count()) {
        const char16_t *name = Shown->Texts.Get(obj->NameText);
        int w = 0, h = 0;
        if (name && MeasureString(name, small, &w, &h) == 0) {
          const sprite *bar = paint.HealthBar(*As<unit_object>(obj));
          int sx, sy;
          paint.ScreenOf(*obj, sx, sy);
          const int y = sy - obj->SizeZ.Raw / 256 - (bar ? bar->Height : 0) - h - 5;
          DrawString(sx - w / 2, y, name, small, &out);
        }
      }
    }
    slot = IsHostile(Shown->OwnSide, *obj) ? 1 : 0;
  }
  if (slot != CursorSlot) {
    CursorSlot = slot;
    if (dialogs) dialogs->SetCursor(1, slot);
  }
}

// ---- The hint ---------------------------------------------------------------

void game_controller::ShowHint(const char16_t *text, int ms) {
  if (!text) return;
  Hint = CutHint(text, CONTROL_HintLength);
  HintDuration = ms;
  HintStart = PlatformTimeMs();
}
