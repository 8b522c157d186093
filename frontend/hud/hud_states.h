#pragma once
// What the panel's items keep in their State between messages.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/dialog_item.h"
#include "graphics/sprites/sprite.h"

class di_ext_button;

// The weapon icon: the figures last shown, their label and tooltip, and
// whether the mouse is over it.
class attack_icon_state : public item_state {
public:
  std::array<int32_t, 4> Figures{};
  bool Shown = false; // Figures stand for the label and the tooltip
  std::u16string Label;
  std::unique_ptr<sprite> Tooltip;
  bool Hover = false;
};

// An item icon: the type it shows (0 none), the pictures composed of the
// button's own and the type's icon, the tooltip, and the button's own
// pictures to put back.
class item_icon_state : public item_state {
public:
  int32_t ShownType = 0;
  std::unique_ptr<sprite> Tooltip, ComposedMain, ComposedAct, ComposedPush;
  sprite *OwnMain = nullptr, *OwnAct = nullptr, *OwnPush = nullptr;

  // The button shows its own pictures again; what was composed goes.
  void PutBack(di_ext_button &button);
};

// The minimap: its picture (shown as the item's MainSprite), the view
// rectangle, and the picture the item had before.
class minimap_state : public item_state {
public:
  sprite Picture;
  bool HasPicture = false;
  sprite Rect;
  bool RectMade = false; // the rectangle's size was worked out
  sprite *OwnMain = nullptr;
};
