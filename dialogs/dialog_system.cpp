#include "dialogs/dialog_system.h"

#include <cstring>

#include <algorithm>

#include "dialogs/di_button.h"
#include "dialogs/di_cursor.h"
#include "dialogs/di_text.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/sound_list.h"
#include "engine/config/config.h"
#include "engine/input_system.h"
#include "engine/result.h"
#include "engine/script/script_interpreter.h"
#include "engine/text/text_table.h"
#include "graphics/text/font.h"
#include "platform/sound_library.h"

namespace {
// IndexOf's answer for an item not in the list; as the largest size_t it can never be a real
// index.
constexpr std::size_t DIALOG_Nowhere = ~std::size_t(0);

// The class defaults that do nothing with MSG_Update (the cursor's moves
// on to its next frame). An item whose work function is one of them is
// passed by without the call; any other function, a script's or one that
// chains to a default, gets the message.
bool UpdateDoesNothing(work_function fn) {
  return fn == dialog_item::DefaultWorkFunction || fn == di_static::DefaultWorkFunction ||
         fn == di_button::DefaultWorkFunction || fn == di_ext_button::DefaultWorkFunction ||
         fn == di_text::DefaultWorkFunction || fn == di_edit::DefaultWorkFunction;
}

// The same for MSG_Animate: the defaults of the classes without effect
// tracks ignore it, those of the pictures advance their tracks, which is
// nothing for an empty track list or one whose tracks are all settled.
bool AnimateDoesNothing(const dialog_item &item) {
  const work_function fn = item.WorkFunc;
  if (fn == dialog_item::DefaultWorkFunction || fn == di_text::DefaultWorkFunction ||
      fn == di_edit::DefaultWorkFunction)
    return true;
  if (fn == di_static::DefaultWorkFunction || fn == di_button::DefaultWorkFunction ||
      fn == di_ext_button::DefaultWorkFunction || fn == di_cursor::DefaultWorkFunction)
    return static_cast<const di_static &>(item).Effects.Settled();
  return false;
}
} // namespace

// Counts nested work. Draw opens one scope, its Walk a second and Call a third, so an item removed
// by a draw function outlives all three and is destroyed when Draw's own scope closes. Hold a
// scope wherever an item pointer is used after a call that may remove the item.
class dialog_system::call_scope {
public:
  explicit call_scope(dialog_system &system) : System(system) { ++System.Depth; }
  ~call_scope() {
    if (--System.Depth == 0) System.Retired.clear();
  }
  // A copy would lower Depth twice for one increment and empty Retired while a function still
  // runs.
  call_scope(const call_scope &) = delete;
  call_scope &operator=(const call_scope &) = delete;

private:
  dialog_system &System;
};

dialog_system::~dialog_system() {
  {
    call_scope scope(*this);
    // Indexed, with the size read anew each round, because a detaching function may append items
    // and so reallocate the vector. The scope closes before Items is cleared, which empties
    // Retired first.
    for (std::size_t i = 0; i < Items.size(); ++i)
      Detach(Items[i].get());
  }
  Items.clear();
}

int dialog_system::Call(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  if (!item->WorkFunc) return 0;
  call_scope scope(*this);
  return item->WorkFunc(item, msg, a, b);
}

std::size_t dialog_system::IndexOf(const dialog_item *item) const {
  for (std::size_t i = 0; i < Items.size(); ++i)
    if (Items[i].get() == item) return i;
  return DIALOG_Nowhere;
}

// Ownership leaves the vector before the erase, so the item survives the shift. At Depth 0 the
// local pointer destroys it on return; otherwise Retired takes it over.
void dialog_system::Remove(std::size_t index) {
  std::unique_ptr<dialog_item> item = std::move(Items[index]);
  Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(index));
  ++Changes;
  if (Depth > 0) Retired.push_back(std::move(item));
}

void dialog_system::Detach(dialog_item *item) {
  if (item->Detached) return;
  // Set before the call, so a detaching function that leads back here, through a nested purge for
  // example, does not get the message a second time.
  item->Detached = true;
  Call(item, MSG_Detach);
}

template <typename Visit> void dialog_system::Walk(pass kind, Visit visit) {
  // The walk's scope holds every call it makes: visit calls the work
  // functions straight (Call's own scope would change nothing).
  call_scope scope(*this);
  // Raising the pass number makes every earlier mark stale at once, so nothing has to be reset.
  // Each kind of pass has its own counter and its own mark in the item, so a draw run from an
  // update leaves the update's marks alone.
  const uint64_t mark = ++Passes[kind];
  uint64_t changes = Changes;
  for (std::size_t i = 0; i < Items.size();) {
    dialog_item *item = Items[i].get();
    if (item->Visited[kind] == mark) {
      ++i;
      continue;
    }
    item->Visited[kind] = mark;
    visit(item);
    // A move or a removal may have shifted the items: the walk starts over
    // and passes the visited ones by.
    if (Changes != changes) {
      // Example: in the list A B C D, B raises itself during its visit, giving A C D B. Stepping
      // on to index 2 would reach D and miss C; starting over passes A by, visits C and D, and
      // passes B by. Appending does not count as a change, since it shifts no index and the loop
      // reads the size anew.
      changes = Changes;
      i = 0;
    } else {
      ++i;
    }
  }
}

// Uses an explicit stack, where Scan remembers how far a parent's children have been searched.
// Example: with items 1 (parent 0), 2 (parent 1), 3 (parent 2) and 4 (parent 1) in that order, a
// walk from 1 visits 3, 2, 4, 1. A deleted child is passed by together with everything reachable
// only through it; the root's own flag is not looked at.
template <typename Each> void dialog_system::WalkTree(dialog_item *root, Each each) {
  // Depth first, children before their parent, each live item at most once
  // (ParentID links may form cycles). No work function runs meanwhile, so
  // the indices stay.
  const std::size_t start = IndexOf(root);
  if (start == DIALOG_Nowhere) return;
  std::vector<bool> seen(Items.size(), false);
  struct frame {
    std::size_t Item, Scan;
  };
  std::vector<frame> stack{{start, 0}};
  seen[start] = true;
  std::vector<std::size_t> order;
  while (!stack.empty()) {
    // This reference dies with the push_back or pop_back below, so nothing may use top after
    // either.
    frame &top = stack.back();
    const int32_t id = Items[top.Item]->ID;
    std::size_t child = DIALOG_Nowhere;
    for (; top.Scan < Items.size(); ++top.Scan) {
      const dialog_item &c = *Items[top.Scan];
      if (!seen[top.Scan] && c.ParentID == id && !(c.Flags & IF_Deleted)) {
        child = top.Scan++;
        break;
      }
    }
    if (child == DIALOG_Nowhere) {
      order.push_back(top.Item);
      stack.pop_back();
    } else {
      seen[child] = true;
      stack.push_back({child, 0});
    }
  }
  // The callbacks run only after the whole order is known, so the flags they change cannot affect
  // which items are found. They must not add, move or remove items, because order holds plain
  // indices.
  for (std::size_t i : order)
    each(Items[i].get());
}

dialog_item *dialog_system::AddItem(const dialog_item &prototype, intptr_t a, intptr_t b) {
  std::unique_ptr<dialog_item> made = prototype.Clone();
  if (!made) return nullptr;
  dialog_item *item = made.get();
  item->Owner = this;
  Items.push_back(std::move(made));
  // Opened before the attach so that item can still be read below, even when its own attach took
  // it out of the list.
  call_scope scope(*this);
  Call(item, MSG_Attach, a, b);
  // Its attach may already have removed it.
  if (item->Detached || IndexOf(item) == DIALOG_Nowhere) return nullptr;
  // An exact comparison: an item with a further flag, such as IF_GroupStart, does not activate its
  // dialog. The second test keeps Active free of duplicates.
  if (item->Flags == (IF_Enabled | IF_Visible) && !IsDialogActive(item->ParentID))
    Active.push_back(item->ParentID);
  return item;
}

int dialog_system::DeleteItem(int id) {
  // Has to come before the flagging: ActivateDialog finds the dialog's item with FindItem, which
  // no longer sees it once it is flagged.
  if (IsDialogActive(id)) ActivateDialog(id, false);
  dialog_item *item = FindItem(id);
  if (!item) return DIALOG_NoItem;
  return DeleteItemTree(item);
}

int dialog_system::DeleteItemTree(dialog_item *item) {
  WalkTree(item, [this](dialog_item *d) {
    // Focus and capture are held as IDs, so they are dropped on an equal ID, even if another live
    // item shares it. ModalID and HoverID are left as they are.
    if (CaptureID == d->ID) SetCapture(0);
    if (FocusID == d->ID) SetFocus(0);
    d->Flags = (d->Flags & ~IF_Visible) | IF_Deleted;
  });
  return RES_Ok;
}

void dialog_system::DeleteAllItems() {
  call_scope scope(*this);
  // All items are flagged before the first detach runs, so a detaching function that looks for a
  // sibling with FindItem gets null instead of an item about to go.
  for (auto &item : Items)
    item->Flags = (item->Flags & ~IF_Visible) | IF_Deleted;
  PurgeDeleted();
  Modals.clear();
  Modals.shrink_to_fit();
  Active.clear();
  Active.shrink_to_fit();
}

void dialog_system::PurgeDeleted() {
  call_scope scope(*this);
  for (std::size_t i = 0; i < Items.size();) {
    dialog_item *item = Items[i].get();
    if (!(item->Flags & IF_Deleted)) {
      ++i;
      continue;
    }
    // Detaching may move or remove items, this one included. If Changes moved, the item is
    // searched for again, may already be gone, and the scan starts over. If not, the index still
    // holds and is not advanced: after removing index 1, the former item 2 stands at 1 and is
    // looked at next.
    const uint64_t before = Changes;
    Detach(item);
    const bool moved = Changes != before;
    const std::size_t at = moved ? IndexOf(item) : i;
    if (at != DIALOG_Nowhere) Remove(at);
    if (moved) i = 0;
  }
}

dialog_item *dialog_system::ShowItem(int id, bool show) {
  dialog_item *item = FindItem(id);
  if (!item) return nullptr;
  if (show)
    item->Flags |= IF_Enabled | IF_Visible;
  else
    item->Flags &= ~(IF_Enabled | IF_Visible);
  return item;
}

dialog_item *dialog_system::ShowItemTree(dialog_item *item, bool show) {
  WalkTree(item, [show](dialog_item *d) {
    if (show)
      d->Flags |= IF_Enabled | IF_Visible;
    else
      d->Flags &= ~(IF_Enabled | IF_Visible);
  });
  return item;
}

bool dialog_system::IsDialogActive(int id) const {
  return std::find(Active.begin(), Active.end(), id) != Active.end();
}

void dialog_system::ActivateDialog(int id, bool on) {
  auto at = std::find(Active.begin(), Active.end(), id);
  // Returns when the state already matches, so repeated activation neither adds a second entry nor
  // shows children again that were hidden one by one.
  if (on == (at != Active.end())) return;
  if (on)
    Active.push_back(id);
  else
    Active.erase(at);
  // A dialog ID needs no item of its own: without one the ID is still active, which is enough for
  // HitTest, and there is just no tree to show or hide.
  if (dialog_item *item = FindItem(id)) ShowItemTree(item, on);
}

// Saves the current state without changing it; the caller sets the new modal dialog afterwards.
// Example: with ModalID 10 and FocusID 12, PushModal(7) and SetModal(20) make 20 modal, and
// PopModal then restores 10 and 12 and answers 7.
void dialog_system::PushModal(int returnID) {
  Modals.push_back({returnID, ModalID, FocusID});
}

int dialog_system::PopModal() {
  if (Modals.empty()) return 0;
  const modal_entry top = Modals.back();
  Modals.pop_back();
  ModalID = top.SavedModalID;
  FocusID = top.SavedFocusID;
  return top.ReturnID;
}

int dialog_system::SetFocus(int id) {
  const int previous = FocusID;
  FocusID = id;
  return previous;
}

int dialog_system::SetCapture(int id) {
  const int previous = CaptureID;
  CaptureID = id;
  return previous;
}

dialog_item *dialog_system::FindItem(int id) const {
  for (const auto &item : Items)
    if (item->ID == id && !(item->Flags & IF_Deleted)) return item.get();
  return nullptr;
}

// The kind must match exactly: GetKind is compared, not IsKindOf, so an item of a derived class is
// not found under its base's kind.
dialog_item *dialog_system::FindChild(int parentID, int kind, work_function function) const {
  for (const auto &item : Items)
    if (!(item->Flags & IF_Deleted) && item->ParentID == parentID && item->GetKind() == kind &&
        (!function || item->WorkFunc == function))
      return item.get();
  return nullptr;
}

// Walks back through the list to the nearest group start. An item of another dialog in between
// ends the search with null, so groups depend on their items standing next to each other; raising
// one item takes it out of its run. Flagged items still count until they are purged.
dialog_item *dialog_system::GroupFirst(dialog_item *item) const {
  if (item->Flags & IF_GroupStart) return item;
  std::size_t i = IndexOf(item);
  if (i == DIALOG_Nowhere) return nullptr;
  while (i-- > 0) {
    dialog_item *before = Items[i].get();
    if (before->ParentID != item->ParentID) return nullptr;
    if (before->Flags & IF_GroupStart) return before;
  }
  return nullptr;
}

dialog_item *dialog_system::GroupNext(dialog_item *item) const {
  const std::size_t i = IndexOf(item);
  if (i == DIALOG_Nowhere || i + 1 >= Items.size()) return nullptr;
  dialog_item *next = Items[i + 1].get();
  if (next->ParentID != item->ParentID || (next->Flags & IF_GroupStart)) return nullptr;
  return next;
}

dialog_item *dialog_system::HitTest(int x, int y) {
  call_scope scope(*this);
  // Runs from the list end because the last item is drawn on top. The index is tested again inside
  // the loop, since a hit test may have shortened the list.
  for (std::size_t n = Items.size(); n-- > 0;) {
    if (n >= Items.size()) continue; // a hit test removed items
    dialog_item *item = Items[n].get();
    if (ModalID != 0 && item->ParentID != ModalID) continue;
    if ((item->Flags & (IF_Enabled | IF_Deleted | IF_Visible)) != (IF_Enabled | IF_Visible)) continue;
    if (!IsDialogActive(item->ParentID)) continue;
    // The position is made relative to the item and may be negative. For an item at X 100, a mouse
    // at 99 gives -1, which BoxTest, comparing as unsigned, sees as a huge value outside the box.
    if (Call(item, MSG_HitTest, intptr_t(x) - item->X, intptr_t(y) - item->Y)) return item;
  }
  return nullptr;
}

int dialog_system::SendMessage(int id, int msg, intptr_t a, intptr_t b) {
  dialog_item *item = FindItem(id);
  return item ? Call(item, msg, a, b) : -1;
}

int dialog_system::DispatchMouse(int x, int y, int msg, intptr_t a, intptr_t b) {
  // HitTest's own scope ends when it returns, so this one keeps hit readable while the leave and
  // enter messages run, even if they remove it.
  call_scope scope(*this);
  dialog_item *hit = HitTest(x, y);
  // The old item hears of the leave before the new one hears of the enter. Hover follows the mouse
  // even during a capture, which redirects only the message itself.
  if (HoverID != 0 && (!hit || hit->ID != HoverID)) SendMessage(HoverID, MSG_MouseLeave);
  if (hit) {
    if (hit->ID != HoverID) SendMessage(hit->ID, MSG_MouseEnter);
    HoverID = hit->ID;
  } else {
    HoverID = 0;
  }
  // The capture is read after the leave and enter messages, so one they set or drop already counts
  // for this message.
  dialog_item *receiver = CaptureID != 0 ? FindItem(CaptureID) : hit;
  if (!receiver) return 0;
  return SendMessage(receiver->ID, msg, a - receiver->X, b - receiver->Y);
}

int dialog_system::DispatchKey(int msg, int key, intptr_t b) {
  if (FocusID != 0) SendMessage(FocusID, msg, key, b);
  return 0;
}

int dialog_system::ProcessInput() {
  const input_system *input = Services.Input;
  if (!input) return 0;
  call_scope scope(*this);
  const int x = input->Position.x, y = input->Position.y;
  if (input->Motion.x != 0 || input->Motion.y != 0) DispatchMouse(x, y, MSG_MouseMove, x, y);
  const int dz = input->Motion.z;
  if (dz > 0)
    DispatchMouse(x, y, MSG_WheelUp, dz, 0);
  else if (dz < 0)
    DispatchMouse(x, y, MSG_WheelDown, -intptr_t(dz), 0);
  static constexpr int DIALOG_ButtonDown[3] = {MSG_LButtonDown, MSG_RButtonDown, MSG_MButtonDown};
  static constexpr int DIALOG_ButtonUp[3] = {MSG_LButtonUp, MSG_RButtonUp, MSG_MButtonUp};
  for (int button = 0; button < 3; ++button) {
    const uint8_t state = input->Buttons[button];
    if (state == KEY_Pressed) DispatchMouse(x, y, DIALOG_ButtonDown[button], x, y);
    if (state == KEY_Released) DispatchMouse(x, y, DIALOG_ButtonUp[button], x, y);
  }
  // The states that send something are the odd ones: eight keys without
  // one are passed over at once.
  static_assert((KEY_Pressed & 1) && (KEY_Released & 1) && !(KEY_Up & 1) && !(KEY_Held & 1));
  static_assert(sizeof input->Keys % 8 == 0);
  for (int block = 0; block < int(sizeof input->Keys); block += 8) {
    uint64_t states;
    std::memcpy(&states, input->Keys + block, 8);
    if (!(states & 0x0101010101010101ull)) continue;
    for (int key = block; key < block + 8; ++key) {
      const uint8_t state = input->Keys[key];
      if (state == KEY_Pressed) DispatchKey(MSG_KeyDown, key, 0);
      if (state == KEY_Released) DispatchKey(MSG_KeyUp, key, 0);
    }
  }
  return 0;
}

int dialog_system::Update() {
  call_scope scope(*this);
  UpdateCount = static_cast<int32_t>(static_cast<uint32_t>(UpdateCount) + 1);
  PurgeDeleted();
  Walk(PASS_Update, [this](dialog_item *item) {
    if (!(item->Flags & IF_Deleted) && !UpdateDoesNothing(item->WorkFunc)) CallInScope(item, MSG_Update);
  });
  if (dialog_item *cursor = FindItem(ID_Cursor); cursor && Services.Input) {
    cursor->X = Services.Input->Position.x;
    cursor->Y = Services.Input->Position.y;
  }
  return 0;
}

int dialog_system::Animate() {
  Walk(PASS_Animate, [this](dialog_item *item) {
    if ((item->Flags & (IF_Visible | IF_Deleted)) == IF_Visible && !AnimateDoesNothing(*item))
      CallInScope(item, MSG_Animate);
  });
  return 0;
}

int dialog_system::Draw(renderer &target) {
  call_scope scope(*this);
  const intptr_t a = reinterpret_cast<intptr_t>(&target);
  Walk(PASS_Draw, [this, a](dialog_item *item) {
    if ((item->Flags & (IF_Visible | IF_Deleted)) == IF_Visible) CallInScope(item, MSG_Draw, a);
  });
  // The cursor once more, on top of everything queued in the frame.
  if (dialog_item *cursor = FindItem(ID_Cursor); cursor && (cursor->Flags & IF_Visible))
    Call(cursor, MSG_Draw, a);
  return 0;
}

int dialog_system::RaiseItem(int id) {
  dialog_item *item = FindItem(id);
  if (!item) return RES_Fail;
  if (Items.back()->ID == id) return RES_Ok;
  const std::size_t i = IndexOf(item);
  // Only the owning pointer moves, so raw pointers to the item stay valid. Counting the change
  // makes a running Walk start over. Children keep their places in the list.
  std::unique_ptr<dialog_item> moved = std::move(Items[i]);
  Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(i));
  Items.push_back(std::move(moved));
  ++Changes;
  return RES_Ok;
}

dialog_item *dialog_system::CreateItem(int id, int parentID, int x, int y, unsigned flags) {
  dialog_item proto;
  proto.Place(id, parentID, x, y, flags);
  return AddItem(proto);
}

di_static *dialog_system::CreateStatic(int id, int parentID, int x, int y, unsigned flags, int spriteIndex) {
  sprite *picture = BankSprite(spriteIndex);
  return picture ? CreateStaticFromSprite(id, parentID, x, y, flags, picture) : nullptr;
}

di_static *dialog_system::CreateStaticFromSprite(int id, int parentID, int x, int y, unsigned flags,
                                                 sprite *picture) {
  if (!picture) return nullptr;
  di_static proto;
  proto.Place(id, parentID, x, y, flags);
  // The size is taken once; giving the item another picture later leaves the hit box as it was.
  // The picture is not owned and must outlive the item.
  proto.W = picture->Width;
  proto.H = picture->Height;
  proto.Params = 5;
  proto.MainSprite = picture;
  proto.WorkFunc = di_static::DefaultWorkFunction;
  return static_cast<di_static *>(AddItem(proto));
}

int dialog_system::AddCursor(int slot, int first, int last) {
  if (slot >= 0 && slot < DIALOG_CursorSlots) Cursors[slot] = {first, last};
  return slot;
}

void dialog_system::SetCursor(int show, int slot) {
  if (slot < 0 || slot >= DIALOG_CursorSlots) return;
  di_cursor proto;
  proto.ID = ID_Cursor;
  proto.FirstFrame = proto.CurFrame = Cursors[slot].FirstFrame;
  proto.LastFrame = Cursors[slot].LastFrame;
  proto.MainSprite = BankSprite(proto.FirstFrame);
  // Never IF_Enabled, so HitTest passes the cursor by and AddItem activates no dialog for it.
  proto.Flags = show ? uint32_t(IF_Visible) : 0u;
  proto.Params = 5;
  proto.WorkFunc = di_cursor::DefaultWorkFunction;
  // The old cursor goes at once, without MSG_Detach; while a work function
  // runs (the cursor's own draw, say) it is destroyed only afterwards.
  call_scope scope(*this);
  if (dialog_item *old = FindItem(ID_Cursor)) {
    proto.X = old->X;
    proto.Y = old->Y;
    // Marks the detach as already sent, so a purge in progress that still holds the old cursor
    // will not send it.
    old->Detached = true;
    Remove(IndexOf(old));
  }
  AddItem(proto);
  CurCursor = slot;
}

void dialog_system::ShowCursor(int show) {
  dialog_item *cursor = FindItem(ID_Cursor);
  if (!cursor) return;
  if (show)
    cursor->Flags |= IF_Visible;
  else
    cursor->Flags &= ~IF_Visible;
}

font *dialog_system::FindFont(int id) const {
  return Services.Fonts ? Services.Fonts->Find(id) : nullptr;
}

const char16_t *dialog_system::InterfaceText(int index) const {
  // The sign is tested before the conversion, which would turn -1 into 4294967295.
  return Services.Texts && index >= 0 ? Services.Texts->Get(static_cast<unsigned>(index)) : nullptr;
}

sprite *dialog_system::BankSprite(int index) const {
  return Shell ? Shell->BankSprite(index) : nullptr;
}

void dialog_system::PlaySound(unsigned id) {
  if (!Shell || !Services.Audio || !Services.Audio->Library()) return;
  const sound_record *sound = Shell->FindSound(static_cast<int>(id));
  if (!sound) return;
  const int volume = Services.Config ? Services.Config->SoundVolumeUsed() : 100;
  Services.Audio->Library()->SamplePlayEx(sound->Sample, 0, platform::SOUND_GroupEffects, 1, 100, volume, 0,
                                          50);
}

void dialog_system::RunChunk(const std::string &chunk) {
  if (Services.Script && !chunk.empty()) Services.Script->RunString(chunk.c_str());
}
