#pragma once
// The base of every element the dialog system holds, and the static item (a
// picture from the shell's sprite bank drawn with animated effects, and a
// tooltip picture). Items live in the dialog system's list; what they do
// runs through their work function (dialogs/work_function.h). Their fields
// are the script's properties and may change at any time; nothing
// re-measures an item when they do.
#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/work_function.h"
#include "graphics/effects/effect_track.h"
#include "graphics/sprites/sprite.h"

class dialog_shell;
class dialog_system;
class font;
class renderer;

// What a work function of the program keeps on its item: a message box's
// pictures, a list's scroll position, the in-game screen's controller. The
// scripts never see it (they read and write Params, a plain number that the
// program never follows). The item owns it; it goes with the item, and a
// copy of an item does not carry it: a work function makes it on
// MSG_Attach and gives back what it holds of the world on MSG_Detach.
class item_state {
public:
  virtual ~item_state() = default;
};

class dialog_item {
public:
  dialog_item() = default;
  // Copies the fields; the copy is in no list and has no owner.
  dialog_item(const dialog_item &other);
  dialog_item &operator=(const dialog_item &) = delete;
  virtual ~dialog_item() = default;

  virtual int GetKind() const { return DLG_Item; }
  // True for the kind of the item's class and of every class it derives
  // from.
  virtual bool IsKindOf(int kind) const { return kind == DLG_Item; }
  // A new item of the same class with the same fields and its own copies of
  // everything it owns; null without memory.
  virtual std::unique_ptr<dialog_item> Clone() const;

  // MSG_HitTest: the box test; every other message answers 0.
  static int DefaultWorkFunction(dialog_item *item, int msg, intptr_t a, intptr_t b);
  // 1 when (a, b), taken as unsigned, lies below (W, H).
  int BoxTest(intptr_t a, intptr_t b) const;

  // The fields every maker of an item sets.
  void Place(int32_t id, int32_t parentID, int32_t x, int32_t y, uint32_t flags) {
    ID = id;
    ParentID = parentID;
    X = x;
    Y = y;
    Flags = flags;
  }
  // Calls the item's own current work function.
  int Send(int msg, intptr_t a = 0, intptr_t b = 0);
  // MSG_Notify(code, ID) to the parent dialog through the owner.
  void Notify(int code);
  // RES_Fail when IF_Deleted is set, else 0.
  int IsDeleted() const { return (Flags & IF_Deleted) ? 255 : 0; }
  // The owner's focus becomes this item; 0.
  int SetFocus();
  dialog_item *GetGroupFirst();
  dialog_item *GetGroupNext();
  // MSG_Detach to the current function, then the new one is stored and
  // gets MSG_Attach (also when it is the same function).
  void SetWorkFunction(work_function fn);
  // The same with a function of the owner's table named by its handle: RES_Ok,
  // or RES_Fail (logged, nothing changes) when the handle names no function
  // or one made for another class of items.
  int SetWorkFunctionByHandle(int handle);

  int32_t ID = 0;
  int32_t ParentID = 0; // the dialog it belongs to; 0 = top level
  // Absolute screen position; an item never moves with its dialog.
  int32_t X = 0, Y = 0;
  int32_t W = 0, H = 0; // size of the box hit test
  uint32_t Flags = 0;
  // A number of the script's: the program reads it as a value and never as
  // an address.
  uintptr_t Params = 0;
  // The program's own state of the item; null when it has none.
  std::unique_ptr<item_state> State;
  // A Lua chunk that push buttons run when released; empty for none.
  std::string LuaWorker;
  dialog_system *Owner = nullptr;
  work_function WorkFunc = DefaultWorkFunction;

private:
  friend class dialog_system;
  // The last pass of each kind that visited the item (dialog_system).
  uint64_t Visited[3] = {};
  // MSG_Detach has been sent (it is sent once).
  bool Detached = false;
};

// The item's state when it is of type T; null when it has none or another.
template <typename T> T *StateOf(dialog_item &item) {
  return dynamic_cast<T *>(item.State.get());
}

class di_static : public dialog_item {
public:
  di_static() = default;
  di_static(const di_static &other);

  int GetKind() const override { return DLG_Static; }
  bool IsKindOf(int kind) const override { return kind == DLG_Static || dialog_item::IsKindOf(kind); }
  std::unique_ptr<dialog_item> Clone() const override;

  // MSG_Draw: the picture with its effects; MSG_Animate: the effects move
  // on by 5; MSG_HitTest: the picture's opaque pixels, or the box without
  // a picture. The tooltip is drawn by buttons.
  static int DefaultWorkFunction(dialog_item *item, int msg, intptr_t a, intptr_t b);

  // Builds the tooltip picture: the interface text of textIndex in the
  // font, inside a picture stretched from the bank's template, with (x, y)
  // its bottom-right corner on the screen. RES_Ok, or RES_Fail when the font,
  // the text or the template is missing, the text cannot be measured or
  // the picture not made; the previous tooltip then stays.
  int SetTooltip(int x, int y, int textIndex, int fontId, int templateIndex);
  // Queues the picture at (x, y) with the effects of Effects, draw ID 1.
  // Tracks that leave the picture as it is (a highlight at 0) are queued
  // as no effects at all: the same pixels, on the renderer's quick path.
  void QueueWithEffects(renderer &target, sprite *picture, int x, int y) const;

  // The picture, normally of the shell's bank; not owned.
  sprite *MainSprite = nullptr;
  effect_track_list Effects;
  std::unique_ptr<sprite> Tooltip;
  int32_t TooltipX = 0, TooltipY = 0; // the tooltip's top-left corner
};

// A tooltip picture: the text in the font inside a picture stretched from
// the template, a third of the template's width and height of margin on
// every side. Null when the text or the font is missing, the text cannot be
// measured or the shell cannot make the picture.
std::unique_ptr<sprite> MakeTooltipPicture(dialog_shell &shell, const sprite &tpl, const char16_t *text,
                                           const font *f);
