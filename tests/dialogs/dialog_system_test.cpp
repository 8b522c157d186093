#include "dialogs/dialog_system.h"

#include <gtest/gtest.h>

#include "dialogs/di_button.h"
#include "dialogs/di_cursor.h"
#include "dialogs/di_text.h"
#include "engine/result.h"
#include "graphics/effects/brightness_effect.h"
#include "tests/dialogs/dialog_fixtures.h"
#include "tests/dialogs/dialog_invariants.h"

using namespace dialog_fixtures;
using dialog_testing::CheckInvariants;

namespace {

// Both bits are needed for the mouse to find an item; tests pass 0 instead when they want items
// that ActivateDialog or ShowItemTree has yet to show.
constexpr uint32_t SCENE_Shown = IF_Enabled | IF_Visible;

// A plain item that takes the mouse on its box.
dialog_item *Box(dialog_system &d, int id, int parent, int x, int y, int w, int h,
                 uint32_t flags = SCENE_Shown) {
  dialog_item *item = d.CreateItem(id, parent, x, y, flags);
  // CreateItem takes no size and leaves the box empty, so without these two assignments no point
  // would ever hit the item.
  item->W = w;
  item->H = h;
  return item;
}

// Keeps the order of the log and drops codes and arguments, so it suits a log already narrowed by
// Take(msg) or one where the pass order alone tells the messages apart.
std::vector<int> Ids(const std::vector<seen> &log) {
  std::vector<int> ids;
  for (const seen &s : log)
    ids.push_back(s.ID);
  return ids;
}

// Flagged items are included until the purge. The end of the list is the top: raised items move
// there, and where boxes overlap the later one answers the hit test.
std::vector<int> ListOrder(const dialog_system &d) {
  std::vector<int> ids;
  for (std::size_t i = 0; i < d.ItemCount(); ++i)
    ids.push_back(d.ItemAt(i)->ID);
  return ids;
}

} // namespace

TEST(DialogSystem, AddItemClonesAttachesAndActivatesShownDialogsOnly) {
  scene s;
  probe p;
  p.Log = &s.Log;
  dialog_item proto;
  proto.ID = 10;
  proto.ParentID = 3;
  proto.Flags = SCENE_Shown;
  // The probe goes on the prototype, so the clone carries its work function and Params from the
  // start and the MSG_Attach sent inside AddItem is logged. Attach itself sends nothing, which is
  // why one entry is expected.
  Attach(&proto, p);
  dialog_item *item = s.Dialogs.AddItem(proto);
  ASSERT_NE(item, &proto);
  EXPECT_EQ(item->Owner, &s.Dialogs);
  EXPECT_EQ(proto.Owner, nullptr);
  EXPECT_EQ(s.TakeAll(), (std::vector<seen>{{10, MSG_Attach, 0, 0}}));
  EXPECT_TRUE(s.Dialogs.IsDialogActive(3));

  // With IF_GroupStart too the dialog stays inactive; a top-level item made
  // shown activates dialog 0.
  s.Dialogs.CreateItem(11, 4, 0, 0, SCENE_Shown | IF_GroupStart);
  EXPECT_FALSE(s.Dialogs.IsDialogActive(4));
  s.Dialogs.CreateItem(12, 0, 0, 0, SCENE_Shown);
  s.Dialogs.CreateItem(13, 0, 0, 0, SCENE_Shown);
  // Items 12 and 13 both belong to dialog 0, yet it is listed once. The order is that of
  // activation: 3 came with the clone, 0 with item 12.
  EXPECT_EQ(s.Dialogs.ActiveDialogs(), (std::vector<int32_t>{3, 0}));
  EXPECT_TRUE(CheckInvariants(s.Dialogs));
}

TEST(DialogSystem, LookupsTakeTheFirstLiveItemAndMissingIdsAnswerTheirCodes) {
  scene s;
  dialog_item *first = Box(s.Dialogs, 7, 0, 0, 0, 1, 1);
  dialog_item *second = Box(s.Dialogs, 7, 0, 0, 0, 1, 1);
  // Both twins are watched because they log the same ID: a message that reached both would show up
  // as two entries.
  s.Watch(first);
  s.Watch(second);
  EXPECT_EQ(s.Dialogs.FindItem(7), first);
  s.Dialogs.SendMessage(7, MSG_Refresh, 1, 2);
  EXPECT_EQ(s.TakeAll(), (std::vector<seen>{{7, MSG_Refresh, 1, 2}}));
  EXPECT_EQ(s.Log.size(), 0u);
  // The flag is set by hand, without DeleteItem, to show that the lookups test the flag itself.
  // The item is still in the list, ahead of its twin, and is stepped over.
  first->Flags |= IF_Deleted;
  EXPECT_EQ(s.Dialogs.FindItem(7), second);
  EXPECT_EQ(s.Dialogs.FindChild(0, DLG_Item, nullptr), second);
  // The third argument narrows the search by work function, and null accepts whichever is
  // installed. Watch has put Probe on the twin, so Probe matches while the default of di_static
  // does not.
  EXPECT_EQ(s.Dialogs.FindChild(0, DLG_Item, Probe), second);
  EXPECT_EQ(s.Dialogs.FindChild(0, DLG_Static, nullptr), nullptr);
  EXPECT_EQ(s.Dialogs.FindChild(0, DLG_Item, di_static::DefaultWorkFunction), nullptr);

  EXPECT_EQ(s.Dialogs.SendMessage(99, MSG_Refresh), -1);
  EXPECT_EQ(s.Dialogs.DeleteItem(99), dialog_system::DIALOG_NoItem);
  EXPECT_EQ(s.Dialogs.RaiseItem(99), RES_Fail);
  EXPECT_EQ(s.Dialogs.PopModal(), 0);
  EXPECT_EQ(s.Dialogs.ShowItem(99, true), nullptr);

  // The script's setters: indices outside the bank and unknown fonts give
  // null.
  const int picture = s.Shell->Add(Picture(3, 3, [](int, int) { return uint16_t(1); }));
  font f = PixelFont(1);
  f.ID = 4;
  s.Fonts.PushBack(f);
  s.Dialogs.SetOurTooltipTemplate(picture);
  s.Dialogs.SetEnemyTooltipTemplate(picture);
  s.Dialogs.SetNormalFont(4);
  EXPECT_EQ(s.Dialogs.OurTooltipTemplate, s.Shell->BankSprite(picture));
  EXPECT_EQ(s.Dialogs.NormalFont, s.Fonts.Find(4));
  // The shell starts its bank with an empty place at 0, so the picture added above has index 1 and
  // the loop tries -1, 0 and 2: below the bank, the empty place, and one past the end.
  for (int index : {-1, 0, picture + 1}) {
    s.Dialogs.SetOurTooltipTemplate(index);
    EXPECT_EQ(s.Dialogs.OurTooltipTemplate, nullptr) << index;
  }
  s.Dialogs.SetSmallFont(5);
  EXPECT_EQ(s.Dialogs.SmallFont, nullptr);
}

TEST(DialogSystem, DeletionFlagsTheTreeAndThePurgeDetachesOnce) {
  scene s;
  dialog_item *dialog = Box(s.Dialogs, 1, 0, 0, 0, 10, 10);
  dialog_item *child = Box(s.Dialogs, 2, 1, 0, 0, 10, 10);
  dialog_item *grandchild = Box(s.Dialogs, 3, 2, 0, 0, 10, 10);
  dialog_item *other = Box(s.Dialogs, 4, 0, 0, 0, 10, 10);
  for (dialog_item *item : {dialog, child, grandchild, other})
    s.Watch(item);
  s.Dialogs.ActivateDialog(1, true);
  // Focus and capture sit on descendants, not on the item to be deleted, so the deletion has to
  // clear them for the whole tree and not just for ID 1.
  s.Dialogs.SetFocus(3);
  s.Dialogs.SetCapture(2);
  s.Dialogs.HoverID = 1;

  EXPECT_EQ(s.Dialogs.DeleteItem(1), RES_Ok);
  EXPECT_FALSE(s.Dialogs.IsDialogActive(1));
  EXPECT_EQ(s.Dialogs.FocusID, 0);
  EXPECT_EQ(s.Dialogs.CaptureID, 0);
  EXPECT_EQ(s.Dialogs.HoverID, 1) << "the hover stays until the next mouse message";
  for (dialog_item *item : {dialog, child, grandchild}) {
    // The answer for a flagged item is 255 and not 1, so callers should test it for nonzero.
    EXPECT_EQ(item->IsDeleted(), 255);
    EXPECT_FALSE(item->Flags & IF_Visible);
  }
  EXPECT_EQ(other->IsDeleted(), 0);
  EXPECT_EQ(s.Dialogs.FindItem(2), nullptr);
  EXPECT_EQ(s.Dialogs.ItemCount(), 4u) << "flagged items stay until the purge";

  // Nothing but MSG_Detach reaches them; the draw pass passes them by.
  s.Frame();
  EXPECT_EQ(Ids(s.Take(MSG_Draw)), (std::vector<int>{4}));
  // The purge belongs to Update; drawing the frame above left the flagged items in the list. They
  // are detached in list order, parents before children here because they were created that way.
  s.Dialogs.Update();
  EXPECT_EQ(Ids(s.Take(MSG_Detach)), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ListOrder(s.Dialogs), (std::vector<int>{4}));
  s.Dialogs.Update();
  EXPECT_TRUE(s.Take(MSG_Detach).empty());
  EXPECT_TRUE(CheckInvariants(s.Dialogs));
}

// The program's state of an item: found by its type only, never copied
// with the item, and given back when the purged item is destroyed.
TEST(DialogSystem, AnItemsStateIsItsOwnAndGoesWithIt) {
  struct counted : item_state {
    explicit counted(int &live) : Live(live) { ++Live; }
    ~counted() override { --Live; }
    int &Live;
  };
  struct other : item_state {};
  int live = 0;
  scene s;
  dialog_item *item = Box(s.Dialogs, 1, 0, 0, 0, 10, 10);
  EXPECT_EQ(StateOf<counted>(*item), nullptr);
  item->State = std::make_unique<counted>(live);
  EXPECT_NE(StateOf<counted>(*item), nullptr);
  EXPECT_EQ(StateOf<other>(*item), nullptr);
  EXPECT_EQ(item->Clone()->State, nullptr);
  dialog_item *copy = s.Dialogs.AddItem(*item);
  EXPECT_EQ(copy->State, nullptr);
  EXPECT_EQ(live, 1);

  s.Dialogs.DeleteItem(1);
  EXPECT_EQ(live, 1) << "a flagged item keeps its state until the purge";
  s.Dialogs.Update();
  EXPECT_EQ(ListOrder(s.Dialogs), (std::vector<int>{1})) << "only the copy is left";
  EXPECT_EQ(live, 0);
}

TEST(DialogSystem, TreeWalksVisitEachItemOnceThroughCycles) {
  scene s;
  // 5 names itself as its dialog; 6 and 7 are each other's dialog.
  dialog_item *self = Box(s.Dialogs, 5, 5, 0, 0, 1, 1, 0);
  dialog_item *a = Box(s.Dialogs, 6, 7, 0, 0, 1, 1, 0);
  dialog_item *b = Box(s.Dialogs, 7, 6, 0, 0, 1, 1, 0);
  // Item 5 is its own child, so a walk that did not remember visited items would never end.
  // Starting from 6 leads to 7, whose child is 6 again, and must stop there in the same way.
  s.Dialogs.ShowItemTree(self, true);
  EXPECT_EQ(self->Flags, SCENE_Shown);
  s.Dialogs.ShowItemTree(a, true);
  EXPECT_EQ(a->Flags, SCENE_Shown);
  EXPECT_EQ(b->Flags, SCENE_Shown);
  // The deletion starts at 7 this time and must still reach 6, its child, so the loop is covered
  // from both ends.
  s.Dialogs.DeleteItemTree(b);
  EXPECT_TRUE(a->IsDeleted() && b->IsDeleted());
  s.Dialogs.Update();
  EXPECT_EQ(ListOrder(s.Dialogs), (std::vector<int>{5}));
}

TEST(DialogSystem, ModalLevelsAndActivationFollowTheMenuPattern) {
  scene s;
  dialog_item *menu = Box(s.Dialogs, 100, 0, 0, 0, 1, 1, 0);
  dialog_item *entry = Box(s.Dialogs, 101, 100, 0, 0, 1, 1, 0);
  dialog_item *box = Box(s.Dialogs, 200, 0, 0, 0, 1, 1, 0);
  s.Dialogs.ActivateDialog(100, true);
  EXPECT_EQ(menu->Flags & SCENE_Shown, SCENE_Shown);
  EXPECT_EQ(entry->Flags & SCENE_Shown, SCENE_Shown);
  s.Dialogs.SetModal(100);

  // Opening the box from the menu, then closing it.
  s.Dialogs.ActivateDialog(100, false);
  // The level to come back to is pushed before SetModal replaces it. SetModal also moves the focus
  // to the new dialog, as the check on 200 below shows, so a caller that wants the focus elsewhere
  // has to set it afterwards.
  s.Dialogs.PushModal(100);
  s.Dialogs.ActivateDialog(200, true);
  s.Dialogs.SetModal(200);
  EXPECT_EQ(entry->Flags & SCENE_Shown, 0u);
  EXPECT_EQ(box->Flags & SCENE_Shown, SCENE_Shown);
  EXPECT_EQ(s.Dialogs.FocusID, 200);
  s.Dialogs.ActivateDialog(200, false);
  // PopModal restores both the modal level and the focus and answers the restored ID. Showing that
  // dialog again is the caller's step, since 100 was deactivated when the box opened.
  const int back = s.Dialogs.PopModal();
  EXPECT_EQ(back, 100);
  EXPECT_EQ(s.Dialogs.ModalID, 100);
  EXPECT_EQ(s.Dialogs.FocusID, 100);
  s.Dialogs.ActivateDialog(back, true);
  // Activating twice must leave one entry, or a single deactivation later would not be enough to
  // switch the dialog off.
  s.Dialogs.ActivateDialog(back, true);
  EXPECT_EQ(s.Dialogs.ActiveDialogs(), (std::vector<int32_t>{100}));
  EXPECT_TRUE(s.Dialogs.ModalStack().empty());
  EXPECT_TRUE(CheckInvariants(s.Dialogs));
}

TEST(DialogSystem, GroupsAreRunsOfOneDialogFromTheirStart) {
  scene s;
  dialog_item *before = Box(s.Dialogs, 1, 9, 0, 0, 1, 1);
  dialog_item *head = Box(s.Dialogs, 2, 9, 0, 0, 1, 1, SCENE_Shown | IF_GroupStart);
  dialog_item *second = Box(s.Dialogs, 3, 9, 0, 0, 1, 1);
  dialog_item *third = Box(s.Dialogs, 4, 9, 0, 0, 1, 1);
  dialog_item *next = Box(s.Dialogs, 5, 9, 0, 0, 1, 1, SCENE_Shown | IF_GroupStart);
  dialog_item *stranger = Box(s.Dialogs, 6, 8, 0, 0, 1, 1);
  // The list is 1, 2*, 3, 4, 5* for dialog 9 and then 6 for dialog 8, with * marking
  // IF_GroupStart. From 4 the search goes back over 3 to the start at 2. Item 1 has no start
  // before it, and 6 has none in its own dialog, so both give null.
  EXPECT_EQ(s.Dialogs.GroupFirst(third), head);
  EXPECT_EQ(s.Dialogs.GroupFirst(head), head);
  EXPECT_EQ(s.Dialogs.GroupFirst(before), nullptr);
  EXPECT_EQ(s.Dialogs.GroupFirst(stranger), nullptr);
  EXPECT_EQ(s.Dialogs.GroupNext(head), second);
  EXPECT_EQ(s.Dialogs.GroupNext(third), nullptr) << "the next group starts";
  EXPECT_EQ(s.Dialogs.GroupNext(next), nullptr) << "another dialog follows";
  EXPECT_EQ(s.Dialogs.GroupNext(stranger), nullptr) << "the list ends";
}

// Passes whose work functions change the list.

TEST(DialogPasses, AnItemDeletingItselfIsUpdatedOnceThenSkippedAndPurged) {
  scene s;
  Box(s.Dialogs, 1, 0, 0, 0, 1, 1);
  dialog_item *doomed = Box(s.Dialogs, 2, 0, 0, 0, 1, 1);
  Box(s.Dialogs, 3, 0, 0, 0, 1, 1);
  for (std::size_t i = 0; i < 3; ++i)
    s.Watch(s.Dialogs.ItemAt(i));
  // Watch was called in list order, so Probes[1] belongs to item 2. Params points at the probe in
  // the deque, so the hook can be filled in after the probe is installed.
  s.Probes[1].Hook = [](dialog_item *item, int msg, intptr_t, intptr_t, int *) {
    if (msg == MSG_Update) item->Owner->DeleteItem(item->ID);
    return false;
  };
  s.Dialogs.Update();
  s.Dialogs.Animate();
  s.Frame();
  EXPECT_EQ(Ids(s.Take(MSG_Update)), (std::vector<int>{1, 2, 3}));
  // Reading through the saved pointer is still allowed here: Animate and Frame do not purge, so
  // the item lives until the next Update.
  EXPECT_EQ(doomed->IsDeleted(), 255);
  s.Dialogs.Animate();
  s.Frame();
  EXPECT_EQ(s.Log.size(), 4u); // animate and draw of 1 and 3 only
  EXPECT_EQ(Ids(s.TakeAll()), (std::vector<int>{1, 3, 1, 3}));
  s.Dialogs.Update();
  // The purge comes before the visits, so the detach of 2 is logged ahead of the updates of 1 and
  // 3.
  EXPECT_EQ(s.TakeAll(),
            (std::vector<seen>{{2, MSG_Detach, 0, 0}, {1, MSG_Update, 0, 0}, {3, MSG_Update, 0, 0}}));
}

TEST(DialogPasses, FunctionsChainedToAClassDefaultGetTheUpdateAndAnimationOfEveryItem) {
  // The passes pass by items whose class default ignores a message; an item
  // of the same class whose own function hands on to that default still
  // gets every message, hidden ones MSG_Update only; and the defaults that
  // act on them still do (the picture's track moves, the cursor's frame).
  scene s;
  const int picture = s.Shell->Add(Picture(3, 3, [](int, int) { return uint16_t(1); }));
  font f = PixelFont(1);
  f.ID = 4;
  s.Fonts.PushBack(f);
  auto all = [&](int id, uint32_t flags) {
    // One item of six kinds, with IDs running from id to id + 5, so a group started at 10 covers
    // 10 to 15.
    return std::vector<dialog_item *>{s.Dialogs.CreateItem(id, 0, 0, 0, flags),
                                      s.Dialogs.CreateStatic(id + 1, 0, 0, 0, flags, picture),
                                      s.Dialogs.CreateButton(id + 2, 0, 0, 0, flags, picture),
                                      s.Dialogs.CreateExtButton(id + 3, 0, 0, 0, flags, picture, 0, 0),
                                      s.Dialogs.CreateText(id + 4, 0, 0, 0, flags, 4, 0),
                                      s.Dialogs.CreateEdit(id + 5, 0, 0, 0, 20, 8, flags, 4, 5)};
  };
  // The third group stays without probes and runs on its class functions directly. None of its IDs
  // may appear in the log, but its static carries the effect track checked at the end.
  const std::vector<dialog_item *> watched = all(10, SCENE_Shown), hidden = all(20, 0),
                                   plain = all(30, SCENE_Shown);
  for (const std::vector<dialog_item *> *items : {&watched, &hidden})
    for (dialog_item *item : *items) {
      ASSERT_NE(item, nullptr);
      s.Watch(item);
    }
  for (dialog_item *item : plain)
    ASSERT_NE(item, nullptr);
  effect_track track;
  track.SetEffect(std::make_unique<brightness_effect>());
  brightness_key key;
  track.AddKey(key);
  key.Time = 10;
  key.Value = 2560;
  track.AddKey(key);
  auto *still = static_cast<di_static *>(plain[1]);
  still->Effects.PushBack(track);
  // The cursor gets two different pictures, so an animation step has another frame to move to.
  s.Dialogs.AddCursor(0, picture, s.Shell->Add(Picture(3, 3, [](int, int) { return uint16_t(2); })));
  s.Dialogs.SetCursor(1, 0);
  // The cast holds because SetCursor puts a di_cursor under ID_Cursor. A failed lookup stays null
  // through the cast, so the check after it still works.
  auto *cursor = static_cast<di_cursor *>(s.Dialogs.FindItem(ID_Cursor));
  ASSERT_NE(cursor, nullptr);
  const int32_t frame = cursor->CurFrame;

  s.Dialogs.Update();
  EXPECT_EQ(Ids(s.TakeAll()), (std::vector<int>{10, 11, 12, 13, 14, 15, 20, 21, 22, 23, 24, 25}));
  s.Dialogs.Animate();
  EXPECT_EQ(Ids(s.TakeAll()), (std::vector<int>{10, 11, 12, 13, 14, 15}));
  // One Animate call leaves the track at time 5, short of its last key at 10. This item has no
  // probe, so the class function moved it without any chaining.
  EXPECT_EQ(still->Effects.Begin()->GetTime(), 5);
  EXPECT_NE(cursor->CurFrame, frame);
}

TEST(DialogPasses, SelfRaisingItemsStayOnTopAndEndThePass) {
  // One item that raises itself (the frame-rate text), then two: each pass
  // still visits every item once and ends.
  for (int raisers : {1, 2}) {
    SCOPED_TRACE(raisers);
    scene s;
    for (int id = 1; id <= 4; ++id)
      s.Watch(Box(s.Dialogs, id, 0, 0, 0, 1, 1));
    for (int r = 0; r < raisers; ++r)
      s.Probes[static_cast<std::size_t>(r)].Hook = [](dialog_item *item, int msg, intptr_t, intptr_t, int *) {
        if (msg == MSG_Update) item->Owner->RaiseItem(item->ID);
        return false;
      };
    s.Dialogs.Update();
    std::vector<int> updated = Ids(s.Take(MSG_Update));
    // Raising moves items while the pass runs, so this check asks just that all four were visited
    // once, in whatever order.
    std::sort(updated.begin(), updated.end());
    EXPECT_EQ(updated, (std::vector<int>{1, 2, 3, 4}));
    // An item made after them goes under them at the next update.
    Box(s.Dialogs, 5, 0, 0, 0, 1, 1);
    s.Dialogs.Update();
    const std::vector<int> order = ListOrder(s.Dialogs);
    // With one raiser the list 2, 3, 4, 1, 5 becomes 2, 3, 4, 5, 1. With two, 3, 4, 1, 2, 5
    // becomes 3, 4, 5, 1, 2. So the last ID equals the number of raisers, and item 1 sits that
    // many places from the end.
    EXPECT_EQ(order.back(), raisers);
    EXPECT_EQ(order[order.size() - static_cast<std::size_t>(raisers)], 1);
    // Five items were updated, but item 5 has no probe.
    EXPECT_EQ(s.Take(MSG_Update).size(), 4u);
  }
}

TEST(DialogPasses, ItemsAppendedOrRaisedBeforeTheirTurnAreVisitedInTheSamePass) {
  scene s;
  for (int id = 1; id <= 3; ++id)
    s.Watch(Box(s.Dialogs, id, 0, 0, 0, 1, 1));
  // Item 1 raises item 2 and makes item 4 while the pass runs.
  s.Probes[0].Hook = [&s](dialog_item *item, int msg, intptr_t, intptr_t, int *) {
    // Once item 4 exists the hook does nothing more, so a further update would not raise 2 again
    // or add a second 4.
    if (msg == MSG_Update && item->Owner->FindItem(4) == nullptr) {
      item->Owner->RaiseItem(2);
      // Watch adds a probe while the hook of another one is running. A deque keeps its elements in
      // place when it grows at the end; in a vector the running hook could be moved away under the
      // call.
      s.Watch(Box(*item->Owner, 4, 0, 0, 0, 1, 1));
    }
    return false;
  };
  s.Dialogs.Update();
  // Raising 2 gives 1, 3, 2 and the new item makes it 1, 3, 2, 4. The pass goes on through the
  // changed list, so 3 is not skipped although it moved into the place 2 had left.
  EXPECT_EQ(Ids(s.Take(MSG_Update)), (std::vector<int>{1, 3, 2, 4}));
  EXPECT_EQ(ListOrder(s.Dialogs), (std::vector<int>{1, 3, 2, 4}));
}

TEST(DialogPasses, DeleteAllItemsFromAWorkFunctionDetachesAtOnceAndTheCallerLivesOn) {
  scene s;
  for (int id = 1; id <= 3; ++id)
    s.Watch(Box(s.Dialogs, id, 0, 0, 0, 1, 1));
  int seenId = 0;
  s.Probes[1].Hook = [&](dialog_item *item, int msg, intptr_t, intptr_t, int *) {
    // DeleteAllItems sends MSG_Detach to this same item while its draw is still running, so the
    // hook is entered again. This test lets that inner call through instead of starting a second
    // deletion.
    if (msg != MSG_Draw) return false;
    item->Owner->DeleteAllItems();
    // The item is out of the list but not destroyed under its function.
    seenId = item->ID;
    item->Owner->CreateItem(9, 0, 0, 0, SCENE_Shown);
    return true;
  };
  s.Frame();
  EXPECT_EQ(seenId, 2);
  const std::vector<seen> log = s.TakeAll();
  // The first argument of MSG_Draw is taken from the log itself, so the check is that both draws
  // got the same one. Item 3 is detached without having been drawn, because the list was emptied
  // before its turn.
  EXPECT_EQ(log, (std::vector<seen>{{1, MSG_Draw, log[0].A, 0},
                                    {2, MSG_Draw, log[0].A, 0},
                                    {1, MSG_Detach, 0, 0},
                                    {2, MSG_Detach, 0, 0},
                                    {3, MSG_Detach, 0, 0}}));
  EXPECT_EQ(ListOrder(s.Dialogs), (std::vector<int>{9}));
  EXPECT_EQ(s.Dialogs.ActiveDialogs(), (std::vector<int32_t>{0})) << "made shown after the list was emptied";
  EXPECT_TRUE(CheckInvariants(s.Dialogs));
}

TEST(DialogPasses, UpdateCountsAndTheCursorFollowsTheMouse) {
  scene s;
  s.Shell->Add(Picture(2, 2, [](int, int) { return uint16_t(1); }));
  s.Dialogs.AddCursor(0, 1, 1);
  s.Dialogs.SetCursor(1, 0);
  s.Mouse(30, 40);
  s.Dialogs.Update();
  s.Dialogs.Update();
  EXPECT_EQ(s.Dialogs.UpdateCount, 2);
  dialog_item *cursor = s.Dialogs.FindItem(ID_Cursor);
  ASSERT_NE(cursor, nullptr);
  // The position is picked up during Update; no input pass or mouse message has run in this test.
  EXPECT_EQ(cursor->X, 30);
  EXPECT_EQ(cursor->Y, 40);
}

// Routing of the mouse and the keys.

TEST(DialogRouting, AModalDialogTakesTheMouseOnlyForItsDirectChildren) {
  scene s;
  Box(s.Dialogs, 1, 0, 0, 0, 160, 120); // the modal window
  dialog_item *child = Box(s.Dialogs, 2, 1, 10, 10, 20, 20);
  Box(s.Dialogs, 3, 2, 40, 10, 20, 20); // grandchild
  Box(s.Dialogs, 4, 5, 70, 10, 20, 20); // another dialog
  for (int dialog : {1, 2, 5})
    s.Dialogs.ActivateDialog(dialog, true);
  s.Dialogs.SetModal(1);
  EXPECT_EQ(s.Dialogs.HitTest(15, 15), child);
  EXPECT_EQ(s.Dialogs.HitTest(45, 15), nullptr);
  EXPECT_EQ(s.Dialogs.HitTest(75, 15), nullptr);
  EXPECT_EQ(s.Dialogs.HitTest(100, 100), nullptr)
      << "the modal window itself is top level, not its own child";
  // Writing the field lifts the modal rule and leaves the dialogs active, so the same points now
  // reach items 3 and 4. Item 3 lies inside the box of item 1 and wins as the later one in the
  // list.
  s.Dialogs.ModalID = 0;
  EXPECT_EQ(s.Dialogs.HitTest(45, 15)->ID, 3);
  EXPECT_EQ(s.Dialogs.HitTest(75, 15)->ID, 4);
  EXPECT_EQ(s.Dialogs.HitTest(100, 100)->ID, 1);

  // Keys go to the focus alone, modal or not; without focus they are
  // dropped.
  s.Watch(s.Dialogs.FindItem(4));
  s.Dialogs.SetModal(1);
  // The focus is set after SetModal because SetModal moves it to the modal dialog. Item 4 belongs
  // to dialog 5, outside the modal one, and still gets the key.
  s.Dialogs.SetFocus(4);
  s.Key(0x1E, KEY_Pressed);
  s.Key(0x20, KEY_Released);
  s.Step();
  EXPECT_EQ(s.Take(MSG_KeyDown), (std::vector<seen>{{4, MSG_KeyDown, 0x1E, 0}}));
  s.Dialogs.SetFocus(0);
  s.Key(0x1E, KEY_Pressed);
  s.Step();
  EXPECT_TRUE(s.Take(MSG_KeyDown).empty());
}

TEST(DialogRouting, OnlyShownItemsOfActiveDialogsAreHit) {
  scene s;
  // IF_GroupStart keeps the creation from activating dialog 7; without it the first hit test would
  // already find the item.
  dialog_item *item = Box(s.Dialogs, 1, 7, 0, 0, 10, 10, SCENE_Shown | IF_GroupStart);
  EXPECT_EQ(s.Dialogs.HitTest(5, 5), nullptr) << "dialog 7 is not active";
  s.Dialogs.ActivateDialog(7, true);
  EXPECT_EQ(s.Dialogs.HitTest(5, 5), item);
  // The box covers x from 0 to 9: its left edge belongs to it and x = X + W does not.
  EXPECT_EQ(s.Dialogs.HitTest(10, 5), nullptr);
  EXPECT_EQ(s.Dialogs.HitTest(-1, 5), nullptr);
  item->Flags = IF_Visible;
  EXPECT_EQ(s.Dialogs.HitTest(5, 5), nullptr);
  item->Flags = IF_Enabled;
  EXPECT_EQ(s.Dialogs.HitTest(5, 5), nullptr);
  // A plain item made by CreateItem has no size until the script gives it
  // one.
  s.Dialogs.CreateItem(2, 7, 0, 0, SCENE_Shown);
  EXPECT_EQ(s.Dialogs.HitTest(0, 0), nullptr);
}

TEST(DialogRouting, TheFramesInputBecomesMessagesInItsOrder) {
  scene s;
  s.Watch(Box(s.Dialogs, 1, 0, 10, 20, 50, 50));
  s.Dialogs.SetFocus(1);
  s.Mouse(15, 30);
  // The wheel message starts out with the arguments 2 and 0, the size of the motion and nothing.
  // Like a mouse position they are then made relative to the item at (10, 20), which gives -8 and
  // -20.
  s.Input.Motion.z = -2;
  s.Button(0, KEY_Pressed);
  s.Button(1, KEY_Released);
  s.Button(2, KEY_Held);
  s.Key(0x10, KEY_Released);
  s.Key(0x02, KEY_Pressed);
  // Called directly and not through Step, so no update, animate or draw messages mix into the log.
  // The held button gives no message, the enter comes once, and the keys arrive in a different
  // order from the one they were set in.
  s.Dialogs.ProcessInput();
  EXPECT_EQ(s.TakeAll(), (std::vector<seen>{{1, MSG_HitTest, 5, 10},
                                            {1, MSG_MouseEnter, 0, 0},
                                            {1, MSG_MouseMove, 5, 10},
                                            {1, MSG_HitTest, 5, 10},
                                            {1, MSG_WheelDown, 2 - 10, -20},
                                            {1, MSG_HitTest, 5, 10},
                                            {1, MSG_LButtonDown, 5, 10},
                                            {1, MSG_HitTest, 5, 10},
                                            {1, MSG_RButtonUp, 5, 10},
                                            {1, MSG_KeyDown, 0x02, 0},
                                            {1, MSG_KeyUp, 0x10, 0}}));
}

// Every key code in every state, in patterns that leave whole runs of
// eight codes quiet and others with one event, at each place of its run,
// among held keys: the focus gets the message of each pressed and released
// key, in code order.
TEST(DialogRouting, EveryKeyCodeSendsTheMessageOfItsState) {
  scene s;
  s.Watch(Box(s.Dialogs, 1, 0, 10, 20, 50, 50));
  s.Dialogs.SetFocus(1);
  const uint8_t states[] = {KEY_Up, KEY_Held, KEY_Pressed, KEY_Released};
  for (int pattern = 0; pattern < 4; ++pattern) {
    std::vector<seen> want;
    for (int code = 0; code < 256; ++code) {
      const bool quiet =
          pattern == 0 || (pattern == 1 && code / 8 % 2) || (pattern == 2 && code % 8 != code / 8 % 8);
      const uint8_t state = quiet          ? states[code % 2]
                            : pattern == 2 ? states[2 + code / 64 % 2]
                                           : states[(code + pattern) % 4];
      s.Input.Keys[code] = state;
      if (state == KEY_Pressed) want.push_back({1, MSG_KeyDown, code, 0});
      if (state == KEY_Released) want.push_back({1, MSG_KeyUp, code, 0});
    }
    s.Dialogs.ProcessInput();
    EXPECT_EQ(s.TakeAll(), want) << "pattern " << pattern;
  }
}

TEST(DialogRouting, TheCaptureTakesEveryMouseMessageWhileHoverStillFollowsTheMouse) {
  scene s;
  dialog_item *a = Box(s.Dialogs, 1, 0, 0, 0, 20, 20);
  dialog_item *b = Box(s.Dialogs, 2, 0, 50, 0, 20, 20);
  s.Watch(a);
  s.Watch(b);
  s.Dialogs.SetCapture(1);
  // Item 2 at x = 50 is hit at (5, 5) and gets the enter, while the button goes to the capturing
  // item 1, relative to its own corner (0, 0), hence 55, 5.
  s.Dialogs.DispatchMouse(55, 5, MSG_LButtonUp, 55, 5);
  EXPECT_EQ(s.TakeAll(), (std::vector<seen>{
                             {2, MSG_HitTest, 5, 5}, {2, MSG_MouseEnter, 0, 0}, {1, MSG_LButtonUp, 55, 5}}));
  EXPECT_EQ(s.Dialogs.HoverID, 2);
  // The capturing item has gone: the message goes nowhere.
  s.Dialogs.DeleteItem(1);
  EXPECT_EQ(s.Dialogs.CaptureID, 0);
  // The capture is put back on an ID that no longer has a live item. The message is dropped with
  // the answer 0 and does not fall back to item 2 under the mouse.
  s.Dialogs.SetCapture(1);
  EXPECT_EQ(s.Dialogs.DispatchMouse(55, 5, MSG_LButtonUp, 55, 5), 0);
  EXPECT_TRUE(s.Take(MSG_LButtonUp).empty());
}

TEST(DialogRouting, AStaleHoverSendsItsLeaveNowhere) {
  scene s;
  Box(s.Dialogs, 1, 0, 0, 0, 20, 20);
  s.Watch(Box(s.Dialogs, 2, 0, 50, 0, 20, 20));
  s.Dialogs.DispatchMouse(5, 5, MSG_MouseMove, 5, 5);
  EXPECT_EQ(s.Dialogs.HoverID, 1);
  // Item 2 is later in the list and is asked MSG_HitTest even for points outside its box, so the
  // first move has already left an entry that would spoil the next comparison.
  s.Log.clear();
  s.Dialogs.DeleteItem(1);
  EXPECT_EQ(s.Dialogs.HoverID, 1);
  s.Dialogs.DispatchMouse(55, 5, MSG_MouseMove, 55, 5);
  EXPECT_EQ(s.TakeAll(),
            (std::vector<seen>{{2, MSG_HitTest, 5, 5}, {2, MSG_MouseEnter, 0, 0}, {2, MSG_MouseMove, 5, 5}}));
  s.Dialogs.DispatchMouse(150, 100, MSG_MouseMove, 150, 100);
  // The point misses item 2, so it gets the leave, but no move follows because nothing is under
  // the mouse or holds the capture.
  EXPECT_EQ(s.TakeAll(), (std::vector<seen>{{2, MSG_HitTest, 100, 100}, {2, MSG_MouseLeave, 0, 0}}));
  EXPECT_EQ(s.Dialogs.HoverID, 0);
}

TEST(DialogRouting, HoverFollowsTheIdSoTheEarlierTwinGetsTheEnter) {
  // The twins share an ID, so a common log could not tell them apart. Logs and probes are declared
  // before the scene and so outlive it; whatever its teardown sends to the items still finds them.
  std::vector<seen> early, late;
  probe earlyProbe, lateProbe;
  earlyProbe.Log = &early;
  lateProbe.Log = &late;
  scene s;
  Attach(Box(s.Dialogs, 3, 0, 0, 0, 10, 10), earlyProbe);
  Attach(Box(s.Dialogs, 3, 0, 50, 0, 10, 10), lateProbe);
  s.Dialogs.DispatchMouse(55, 5, MSG_LButtonDown, 55, 5);
  // The later twin answered the hit test; the earlier one got the rest,
  // with the position relative to the twin that was hit.
  EXPECT_EQ(late, (std::vector<seen>{{3, MSG_HitTest, 5, 5}}));
  // The press carries 55 - 50 = 5, measured from the later twin. Measured from the receiver at x =
  // 0 it would be 55, so a work function can't assume the position lies relative to its own corner
  // when IDs repeat.
  EXPECT_EQ(early, (std::vector<seen>{{3, MSG_MouseEnter, 0, 0}, {3, MSG_LButtonDown, 5, 5}}));
}
