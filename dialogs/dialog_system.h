#pragma once
// The manager of every on-screen control: menus, message boxes, the loading
// screen, the in-game panel, the mouse cursor. It owns all items in one
// list whose order is the draw order (first drawn first; the last is drawn
// on top and hit-tested first), keeps the input state (modal dialog, focus,
// hovered item, mouse capture), turns the frame's mouse and key changes into
// messages and runs the update, animation and draw passes.
//
// A dialog is only an ID under which items are grouped: every item names
// its dialog in ParentID. Items are found by ID alone; IDs need not be
// unique, and every lookup takes the first live item in list order.
//
// Work functions run inside the passes and may add, move and remove items
// and send further messages. The rules that keep this well defined:
// - a pass visits each item at most once; an item appended during the pass,
//   or moved to the end before its turn, is visited in the same pass; an
//   item removed during the pass is not visited after its removal;
// - DeleteItem only flags items (IF_Deleted, IF_Visible cleared); flagged
//   items are detached and removed by the purge at the start of the next
//   update pass;
// - an item taken out of the list while a work function runs (the purge,
//   DeleteAllItems, the cursor SetCursor replaces) is destroyed only once no
//   work function runs any more, so no function is left running on a
//   destroyed item.
//
// Invariants kept by every operation (CheckInvariants in the tests): every
// listed item is owned here and has this system as Owner; ActiveDialogs
// holds no ID twice; items waiting for destruction are held only while a
// work function runs.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/dialog_item.h"
#include "dialogs/dialog_shell.h"
#include "dialogs/work_function_table.h"

class audio_system;
class config;
class di_button;
class di_edit;
class di_ext_button;
class di_text;
class font;
class font_list;
class input_system;
class renderer;
class script_interpreter;
class sprite;
class text_table;

// What the items use of the program: the owner sets each service as it
// comes up; a missing one (null) makes what needs it do nothing.
struct dialog_services {
  input_system *Input = nullptr;
  const text_table *Texts = nullptr; // the interface texts
  font_list *Fonts = nullptr;
  script_interpreter *Script = nullptr; // runs the buttons' chunks
  audio_system *Audio = nullptr;        // plays the buttons' sounds
  const config *Config = nullptr;       // their volume
};

class dialog_system {
public:
  static constexpr int DIALOG_CursorSlots = 4;

  struct modal_entry {
    int32_t ReturnID; // the dialog to activate again when this level closes
    int32_t SavedModalID;
    int32_t SavedFocusID;
  };
  struct cursor_slot {
    int32_t FirstFrame = 0, LastFrame = 0; // inclusive range of bank indices
  };

  dialog_system() = default;
  // Every item gets MSG_Detach and is destroyed.
  ~dialog_system();
  dialog_system(const dialog_system &) = delete;
  dialog_system &operator=(const dialog_system &) = delete;

  // The game shell's bank and sounds, while a shell exists (null clears).
  void SetShell(std::unique_ptr<dialog_shell> shell) { Shell = std::move(shell); }
  dialog_shell *GetShell() const { return Shell.get(); }

  // Appends a clone of the prototype, owned here, sends it MSG_Attach(a, b)
  // and, when its Flags are exactly IF_Enabled | IF_Visible, activates its
  // dialog. Answers the new item; null without memory.
  dialog_item *AddItem(const dialog_item &prototype, intptr_t a = 0, intptr_t b = 0);
  // Deactivates the dialog id when it is active, then deletes the tree of
  // the item; 0, or DIALOG_NoItem when no live item has the ID.
  int DeleteItem(int id);
  // Flags the item and its descendants deleted (children first), dropping
  // the focus and the capture they hold; they go at the next purge. 0.
  int DeleteItemTree(dialog_item *item);
  // Every item is flagged, detached and removed at once; the modal stack
  // and the active dialogs are emptied. The ID fields keep their values.
  void DeleteAllItems();
  // Detaches and removes the flagged items, in list order.
  void PurgeDeleted();

  // Sets or clears IF_Enabled and IF_Visible of the item (not of its
  // children); answers it, or null.
  dialog_item *ShowItem(int id, bool show);
  // The same for the item and all its descendants, children first.
  dialog_item *ShowItemTree(dialog_item *item, bool show);
  bool IsDialogActive(int id) const;
  // Activation shows the tree of the dialog's item, deactivation hides it;
  // nothing when the state does not change.
  void ActivateDialog(int id, bool on);
  const std::vector<int32_t> &ActiveDialogs() const { return Active; }

  void PushModal(int returnID);
  // Restores the modal dialog and the focus saved by the last PushModal and
  // answers its return ID; 0 (nothing changes) on an empty stack.
  int PopModal();
  const std::vector<modal_entry> &ModalStack() const { return Modals; }
  void SetModal(int id) { ModalID = FocusID = id; }
  // Both answer the previous ID.
  int SetFocus(int id);
  int SetCapture(int id);

  dialog_item *FindItem(int id) const;
  // The first live item of the dialog with the kind (and the function, when
  // one is given).
  dialog_item *FindChild(int parentID, int kind, work_function function) const;
  // The group of an item: the run of items of one dialog that starts at an
  // item with IF_GroupStart.
  dialog_item *GroupFirst(dialog_item *item) const;
  dialog_item *GroupNext(dialog_item *item) const;
  // The topmost item that takes the mouse at the screen position: in the
  // modal dialog (when there is one), shown, not deleted, in an active
  // dialog, and answering MSG_HitTest. Null when none does.
  dialog_item *HitTest(int x, int y);
  // The answer of the work function of the item with the ID; -1 when no
  // live item has it.
  int SendMessage(int id, int msg, intptr_t a = 0, intptr_t b = 0);
  // Hover tracking, then the message to the capturing item or the one under
  // the mouse, with (a, b) made relative to it.
  int DispatchMouse(int x, int y, int msg, intptr_t a, intptr_t b);
  // To the focused item only; 0.
  int DispatchKey(int msg, int key, intptr_t b);

  // The input pass: the frame's mouse and key changes as messages.
  int ProcessInput();
  // The purge, then MSG_Update to every live item; the cursor follows the
  // mouse.
  int Update();
  // MSG_Animate to every visible item.
  int Animate();
  // MSG_Draw to every visible item, then to the cursor once more (on top).
  int Draw(renderer &target);
  // Moves the item to the list end; RES_Ok, or RES_Fail without such an item.
  int RaiseItem(int id);

  // The script's setters. Bank indices outside the bank and font ids that
  // name no font give null.
  void SetActivateSound(unsigned id) { ActivateSound = id; }
  void SetPushSound(unsigned id) { PushSound = id; }
  void SetOurTooltipTemplate(int index) { OurTooltipTemplate = BankSprite(index); }
  void SetEnemyTooltipTemplate(int index) { EnemyTooltipTemplate = BankSprite(index); }
  void SetSmallFont(int id) { SmallFont = FindFont(id); }
  void SetNormalFont(int id) { NormalFont = FindFont(id); }
  void SetProgress(int first, int last) {
    ProgressFirst = first;
    ProgressLast = last;
  }
  void SetProgressBackground(int index) { ProgressBackground = index; }

  // Making items (each inserted with AddItem).
  // A plain item of size 0 x 0.
  dialog_item *CreateItem(int id, int parentID, int x, int y, unsigned flags);
  // Null for an index outside the bank.
  di_static *CreateStatic(int id, int parentID, int x, int y, unsigned flags, int spriteIndex);
  // Null for a null picture.
  di_static *CreateStaticFromSprite(int id, int parentID, int x, int y, unsigned flags, sprite *picture);
  // A push button of the bank picture; null for an index outside the bank.
  di_button *CreateButton(int id, int parentID, int x, int y, unsigned flags, int spriteIndex);
  // Null when main is outside the bank; act and push outside it are no
  // pictures.
  di_ext_button *CreateExtButton(int id, int parentID, int x, int y, unsigned flags, int main, int act,
                                 int push);
  di_ext_button *CreateExtButtonFromSprites(int id, int parentID, int x, int y, unsigned flags, sprite *main,
                                            sprite *act, sprite *push);
  // A text of the interface text table in the font, measured; without such
  // a font it has no text and size 0 x 0.
  di_text *CreateText(int id, int parentID, int x, int y, unsigned flags, int fontId, int textIndex);
  // An edit field of w / (the font's widest glyph) characters on a buffer of
  // at least length blanks. Null (logged) for a font id that names no font
  // or a font without glyphs.
  di_edit *CreateEdit(int id, int parentID, int x, int y, int w, int h, unsigned flags, int fontId,
                      int length);
  // Slot 0..3 gets the frame range; answers the slot. Other slots change
  // nothing.
  int AddCursor(int slot, int first, int last);
  // Replaces the cursor item by one showing the slot's animation, at the
  // old cursor's place; the old one is removed at once without MSG_Detach.
  void SetCursor(int show, int slot);
  void ShowCursor(int show);

  // What the items reach through their owner.
  font *FindFont(int id) const;
  const char16_t *InterfaceText(int index) const;
  sprite *BankSprite(int index) const;
  // A sound of the shell's list, once, as an effect at the configured
  // volume; nothing for an id without a sound.
  void PlaySound(unsigned id);
  // A Lua chunk in the script's current thread.
  void RunChunk(const std::string &chunk);

  // Calls the item's work function. Items taken out of the list meanwhile
  // live until the outermost call returns.
  int Call(dialog_item *item, int msg, intptr_t a = 0, intptr_t b = 0);

  // The list, in draw order.
  std::size_t ItemCount() const { return Items.size(); }
  dialog_item *ItemAt(std::size_t i) const { return Items[i].get(); }
  // For the invariant checks: items waiting for destruction.
  std::size_t RetiredCount() const { return Retired.size(); }
  bool Calling() const { return Depth > 0; }

  // DeleteItem's answer for an ID that no live item has.
  static constexpr int DIALOG_NoItem = 8;

  dialog_services Services;
  work_function_table WorkFunctions;

  int32_t ModalID = 0;        // only its direct children take the mouse; 0 none
  int32_t FocusID = 0;        // receives the key messages
  int32_t HoverID = 0;        // under the mouse as of the last mouse message
  int32_t CaptureID = 0;      // receives every mouse message while set
  unsigned ActivateSound = 0; // the list box's click sound
  unsigned PushSound = 0;     // buttons whose own PushSound is 0
  sprite *OurTooltipTemplate = nullptr;
  sprite *EnemyTooltipTemplate = nullptr;
  int32_t ProgressFirst = 0, ProgressLast = 0; // bank indices of the bar frames
  int32_t ProgressBackground = 0;
  font *SmallFont = nullptr;
  font *NormalFont = nullptr;
  int32_t UpdateCount = 0; // its low bits drive blinking
  cursor_slot Cursors[DIALOG_CursorSlots];
  int32_t CurCursor = -1; // slot of the cursor made last

private:
  enum pass { PASS_Update, PASS_Animate, PASS_Draw, PASS_Count };
  // Keeps the items taken out of the list alive while work functions run.
  class call_scope;

  template <typename Visit> void Walk(pass kind, Visit visit);
  // Call for a caller that holds a call_scope already.
  int CallInScope(dialog_item *item, int msg, intptr_t a = 0, intptr_t b = 0) {
    return item->WorkFunc ? item->WorkFunc(item, msg, a, b) : 0;
  }
  // Takes the item out of the list; it is destroyed now or, while a work
  // function runs, when the outermost one returns.
  void Remove(std::size_t index);
  void Detach(dialog_item *item);
  std::size_t IndexOf(const dialog_item *item) const;
  template <typename Each> void WalkTree(dialog_item *root, Each each);

  std::vector<std::unique_ptr<dialog_item>> Items;
  std::vector<std::unique_ptr<dialog_item>> Retired;
  std::vector<modal_entry> Modals;
  std::vector<int32_t> Active;
  std::unique_ptr<dialog_shell> Shell;
  int Depth = 0;        // work functions running
  uint64_t Changes = 0; // moves and removals in the list
  uint64_t Passes[PASS_Count] = {};
};
