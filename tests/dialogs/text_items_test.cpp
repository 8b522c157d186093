/*
 * Checks text items, edit fields and the mouse cursor. The texts fixture supplies a font with
 * glyphs, one without, two texts and a watched parent dialog, whose recorded messages show what a
 * field reports or passes on. Edit fields are driven by mouse and key input, one Step at a time,
 * or by SetText and SetFocus. The cursor tests use a plain scene and follow the frame, position
 * and place in the draw queue, also when the cursor is replaced during its own draw.
 */
#include "dialogs/di_text.h"

#include <gtest/gtest.h>

#include "dialogs/di_cursor.h"
#include "dialogs/dialog_system.h"
#include "engine/result.h"
#include "tests/dialogs/dialog_fixtures.h"
#include "tests/dialogs/dialog_invariants.h"
#include "tests/engine/log/log_capture.h"

using namespace dialog_fixtures;
using dialog_testing::CheckInvariants;

namespace {

constexpr uint32_t SCENE_Shown = IF_Enabled | IF_Visible;
constexpr int SCENE_Parent = 50;
const uint16_t SCENE_Ink = Rgb(255, 255, 255);

// The pixel font with one glyph ten wide ('@'), as font 1; a font without
// glyphs as font 2.
struct texts : scene {
  texts() {
    font f = PixelFont(SCENE_Ink);
    auto wide = Picture(10, 5, [](int, int) { return SCENE_Ink; });
    // Sprites and Codes run in parallel, so each glyph needs one entry in both. The metrics are
    // worked out anew afterwards, or the widest glyph would not be the 10 that the edit fields
    // divide by.
    f.Glyphs.Sprites.PushBack(*wide);
    f.Codes.PushBack(u'@');
    f.UpdateMetrics();
    f.ID = 1;
    Fonts.PushBack(f);
    font empty = EmptyFont();
    empty.ID = 2;
    Fonts.PushBack(empty);
    const char16_t table[] = u"\"AB\" \"A\\c<50 0 0>B\"";
    Texts.Parse(table, sizeof table - 2);
    Watch(Dialogs.CreateItem(SCENE_Parent, 0, 0, 0, SCENE_Shown));
    Dialogs.ActivateDialog(SCENE_Parent, true);
  }
  font &Font() { return *Fonts.Find(1); }
};

} // namespace

TEST(TextItem, IsMeasuredOverEveryCharacterEscapesIncluded) {
  texts s;
  di_text *plain = s.Dialogs.CreateText(1, SCENE_Parent, 5, 6, SCENE_Shown, 1, 0);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->Text, u"AB");
  EXPECT_EQ(plain->W, 8);
  EXPECT_EQ(plain->H, 7);
  // "A\c<50 0 0>B" draws two glyphs but counts twelve characters (the
  // escape's characters without a glyph count as '?').
  di_text *tinted = s.Dialogs.CreateText(2, SCENE_Parent, 5, 6, SCENE_Shown, 1, 1);
  EXPECT_EQ(tinted->W, 12 * 4);
  s.Dialogs.Draw(*s.Video.Renderer);
  EXPECT_EQ(s.Video.Renderer->Current->Size(), 4u) << "two glyphs each";
  s.Video.Present();

  // A text item answers MSG_SetText with 0, an edit field with 1.
  EXPECT_EQ(s.Dialogs.SendMessage(1, MSG_SetText, reinterpret_cast<intptr_t>(u"ABC")), 0);
  EXPECT_EQ(plain->W, 12);

  // Without a font: no text, no size, and the text operations refuse.
  di_text *bare = s.Dialogs.CreateText(3, SCENE_Parent, 0, 0, SCENE_Shown, 9, 0);
  ASSERT_NE(bare, nullptr);
  EXPECT_TRUE(bare->Text.empty());
  EXPECT_EQ(bare->W, 0);
  EXPECT_EQ(bare->H, 0);
  EXPECT_EQ(bare->SetText(u"AB"), RES_Fail);
  EXPECT_EQ(bare->Measure(), RES_Fail);
  EXPECT_TRUE(bare->Text.empty());
}

TEST(EditField, IsRefusedWithoutAFontOrWithAFontWithoutGlyphs) {
  log_capture log;
  texts s;
  EXPECT_EQ(s.Dialogs.CreateEdit(1, SCENE_Parent, 0, 0, 160, 10, SCENE_Shown, 2, 0), nullptr);
  EXPECT_TRUE(log.Logged({"CreateEdit", "no glyphs"}));
  EXPECT_EQ(s.Dialogs.CreateEdit(1, SCENE_Parent, 0, 0, 160, 10, SCENE_Shown, 9, 0), nullptr);
  // Only the parent is there: a refused field leaves nothing behind.
  EXPECT_EQ(s.Dialogs.ItemCount(), 1u);
  // The last argument is the number of blanks the buffer starts with, and MaxLength does not limit
  // it: 20 blanks stand beside a limit of 16.
  di_edit *e = s.Dialogs.CreateEdit(1, SCENE_Parent, 0, 0, 160, 10, SCENE_Shown, 1, 20);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->MaxLength, 16) << "160 over the widest glyph, 10";
  EXPECT_EQ(e->Text, std::u16string(20, u' '));
  EXPECT_EQ(e->W, 160);
  // A negative width gives room for no character, not for -3.
  di_edit *narrow = s.Dialogs.CreateEdit(2, SCENE_Parent, 0, 0, -30, 10, SCENE_Shown, 1, 0);
  ASSERT_NE(narrow, nullptr);
  EXPECT_EQ(narrow->MaxLength, 0);
}

TEST(EditField, ScanCodes) {
  constexpr int A = 0x1E, B = 0x30, C = 0x2E, Q = 0x10;
  // The keys 1 to 9, 0 and Q, W, E, R, T, Y: exactly as many as the field holds.
  const std::vector<int> sixteen = {0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
                                    0x0A, 0x0B, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15};
  auto repeat = [](int key, int n) { return std::vector<int>(static_cast<std::size_t>(n), key); };
  auto join = [](std::vector<int> a, const std::vector<int> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Changes counts edits to the buffer, not visible differences. In the row with the trailing
  // blank, Delete at caret 1 removes a blank, which counts although the text still reads A.
  // Backspace at the start and a character typed at caret 16 change nothing and are not reported.
  // At the start of a full buffer a character does go in and pushes out the last one, so that row
  // has 16 + 1 changes.
  struct row {
    const char *What;
    std::vector<int> Keys;
    std::u16string Text; // without the blanks that pad it to 16
    int Caret;
    int Changes;                // NTF_TextChanged sent
    std::vector<int> Forwarded; // MSG_KeyDown codes the parent got
  } rows[] = {
      {"typing", {A, B, C}, u"ABC", 3, 3, {}},
      {"insert before the caret", {A, B, C, SCAN_Left, SCAN_Left, Q}, u"AQBC", 2, 4, {}},
      {"backspace", {A, B, C, SCAN_Backspace}, u"AB", 2, 4, {}},
      {"backspace at the start", {SCAN_Backspace, SCAN_Left}, u"", 0, 0, {}},
      {"delete after home", {A, B, C, SCAN_Home, SCAN_Delete}, u"BC", 0, 4, {}},
      {"delete takes a trailing blank too", {A, SCAN_Delete}, u"A", 1, 2, {}},
      {"end after home", {A, B, SCAN_Home, SCAN_End}, u"AB", 2, 2, {}},
      {"right stops at the last place", join({A}, repeat(SCAN_Right, 20)), u"A", 16, 1, {}},
      {"a seventeenth character does nothing", repeat(A, 17), u"AAAAAAAAAAAAAAAA", 16, 16, {}},
      {"typing at the start of a full buffer loses the last",
       join(sixteen, {SCAN_Home, A}),
       u"A1234567890QWERT",
       1,
       17,
       {}},
      {"keys without a character", {0x0F, 0x60}, u" ?", 2, 2, {}},
      {"keys for the dialog",
       {SCAN_Enter, SCAN_PadEnter, SCAN_Escape, SCAN_F1, SCAN_F10, SCAN_F12, SCAN_PageUp, SCAN_LeftShift},
       u"",
       0,
       0,
       {SCAN_Enter, SCAN_Enter, SCAN_Escape, SCAN_F1, SCAN_F10, SCAN_F12, SCAN_PageUp, SCAN_LeftShift}},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.What);
    texts s;
    di_edit *e = s.Dialogs.CreateEdit(1, SCENE_Parent, 10, 10, 160, 10, SCENE_Shown, 1, 0);
    // A click inside the field gives it the focus; without it the keys would not reach the field.
    s.Mouse(15, 15);
    s.Button(0, KEY_Pressed);
    s.Step();
    EXPECT_EQ(s.Dialogs.FocusID, 1);
    std::vector<seen> notes = s.Take(MSG_Notify);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1].A, NTF_FocusTaken);
    for (int key : r.Keys) {
      // Each key gets a step of its own, so a row's keys are handled one by one in their order.
      s.Key(key, KEY_Pressed);
      s.Step();
    }
    // The buffer keeps its full length of 160 / 10 = 16 places, with blanks after the text.
    std::u16string want = r.Text;
    want.resize(16, u' ');
    EXPECT_EQ(e->Text, want);
    EXPECT_EQ(e->Caret, r.Caret);
    int changes = 0;
    std::vector<int> forwarded;
    for (const seen &m : s.TakeAll()) {
      if (m.ID == SCENE_Parent && m.Msg == MSG_Notify && m.A == NTF_TextChanged && m.B == 1) ++changes;
      if (m.ID == SCENE_Parent && m.Msg == MSG_KeyDown) forwarded.push_back(static_cast<int>(m.A));
    }
    EXPECT_EQ(changes, r.Changes);
    EXPECT_EQ(forwarded, r.Forwarded);
    // 16 characters of width 4 make 64. With no change the field keeps the width it was created
    // with.
    EXPECT_EQ(e->W, r.Changes ? 64 : 160) << "a change measures the whole buffer";
  }
}

TEST(EditField, SetTextRebuildsTheBufferAndTheCaretBlinksUnderTheTextWhileFocused) {
  texts s;
  di_edit *e = s.Dialogs.CreateEdit(1, SCENE_Parent, 10, 20, 50, 10, SCENE_Shown, 1, 9);
  ASSERT_EQ(e->MaxLength, 5);
  EXPECT_EQ(s.Dialogs.SendMessage(1, MSG_SetText, reinterpret_cast<intptr_t>(u"AB")), 1);
  EXPECT_EQ(e->Text, u"AB   ");
  EXPECT_EQ(e->Caret, 2);
  // The text is cut at MaxLength, and the caret goes behind what is left of it.
  e->SetText(u"ABCDEFG");
  EXPECT_EQ(e->Text, u"ABCDE");
  EXPECT_EQ(e->Caret, 5);
  e->SetText(u"");
  EXPECT_EQ(e->Caret, 0);
  e->SetText(u"A@B");
  // SetText left the caret at 3, behind the B.
  e->Caret = 2;

  // Bit 2 of the update count: four passes on, four off; only while focused.
  auto caret = [&] {
    s.Dialogs.Draw(*s.Video.Renderer);
    const draw_list &items = *s.Video.Renderer->Current;
    // The queue refers to the font's own glyph pictures, so the caret can be found by address. The
    // text holds no underscore, so a match can only be the caret, and -1 means it was not drawn.
    const sprite *underscore = s.Font().FindGlyph(u'_');
    int x = -1;
    for (std::size_t i = 0; i < items.Size(); ++i)
      if (items[i].Image == underscore) {
        EXPECT_EQ(i, 0u) << "the caret lies under the text";
        EXPECT_EQ(items[i].Y, 20);
        x = items[i].X;
      }
    s.Video.Present();
    return x;
  };
  std::vector<int> shown;
  // The count runs from 1 to 8 here, and bit 2 is set for 4 to 7, which are the passes 3 to 6.
  for (int pass = 0; pass < 8; ++pass) {
    s.Dialogs.Update();
    shown.push_back(caret());
    if (pass == 0) {
      EXPECT_EQ(shown[0], -1) << "not focused yet";
      e->SetFocus();
    }
  }
  // Caret 2: after 'A' (3 + 1) and '@' (10 + 1).
  EXPECT_EQ(shown, (std::vector<int>{-1, -1, -1, 25, 25, 25, 25, -1}));
}

TEST(Cursor, AnimatesThroughItsSlotFollowsTheMouseAndIsDrawnOnTop) {
  scene s;
  std::vector<sprite *> frames;
  // The first picture added gets index 1, so bank index n is found at frames[n - 1].
  for (int i = 0; i < 44; ++i)
    frames.push_back(
        s.Shell->BankSprite(s.Shell->Add(Picture(4, 4, [i](int, int) { return uint16_t(i + 1); }))));
  EXPECT_EQ(s.Dialogs.AddCursor(2, 40, 43), 2);
  EXPECT_EQ(s.Dialogs.AddCursor(4, 1, 2), 4);
  s.Dialogs.SetCursor(1, 4);
  s.Dialogs.SetCursor(1, -1);
  EXPECT_EQ(s.Dialogs.FindItem(ID_Cursor), nullptr);
  EXPECT_EQ(s.Dialogs.CurCursor, -1);

  s.Dialogs.SetCursor(0, 2);
  auto *cursor = static_cast<di_cursor *>(s.Dialogs.FindItem(ID_Cursor));
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->GetKind(), DLG_Cursor);
  EXPECT_EQ(cursor->Flags, 0u);
  EXPECT_EQ(s.Dialogs.CurCursor, 2);
  std::vector<int> shown;
  // The frame is noted before the update that moves it on, so the list starts at 40; after the
  // last frame, 43, it returns to 40.
  for (int i = 0; i < 5; ++i) {
    shown.push_back(cursor->CurFrame);
    EXPECT_EQ(cursor->MainSprite, frames[static_cast<std::size_t>(cursor->CurFrame) - 1]);
    s.Dialogs.Update();
  }
  EXPECT_EQ(shown, (std::vector<int>{40, 41, 42, 43, 40}));

  // Hidden, moved with the mouse, then shown again by a new SetCursor: it
  // appears where the old one was.
  s.Mouse(70, 80);
  // The position follows the mouse even while the cursor is hidden, which the new one relies on.
  s.Dialogs.Update();
  s.Dialogs.SetCursor(1, 2);
  cursor = static_cast<di_cursor *>(s.Dialogs.FindItem(ID_Cursor));
  EXPECT_EQ(cursor->X, 70);
  EXPECT_EQ(cursor->Y, 80);
  EXPECT_EQ(cursor->Flags, static_cast<uint32_t>(IF_Visible));
  s.Dialogs.ActivateDialog(0, true);
  EXPECT_EQ(s.Dialogs.HitTest(71, 81), nullptr) << "never enabled, never hit";

  // Drawn in its list place and once more after an item made later.
  s.Dialogs.CreateStatic(5, 0, 70, 80, SCENE_Shown, 1);
  s.Dialogs.Draw(*s.Video.Renderer);
  const draw_list &items = *s.Video.Renderer->Current;
  ASSERT_EQ(items.Size(), 3u);
  EXPECT_EQ(items[0].Image, cursor->MainSprite);
  EXPECT_EQ(items[1].Image, frames[0]);
  EXPECT_EQ(items[2].Image, cursor->MainSprite);
  s.Video.Present();
  s.Dialogs.ShowCursor(0);
  EXPECT_EQ(cursor->Flags, 0u);
}

TEST(Cursor, ReplacedWhileItIsDrawnItLivesUntilTheDrawEnds) {
  scene s;
  for (int i = 0; i < 4; ++i)
    s.Shell->Add(Picture(4, 4, [i](int, int) { return uint16_t(i + 1); }));
  s.Dialogs.AddCursor(0, 1, 2);
  s.Dialogs.AddCursor(1, 3, 4);
  s.Dialogs.SetCursor(1, 0);
  dialog_item *first = s.Dialogs.FindItem(ID_Cursor);
  probe &p = s.Watch(first);
  // The cursor's own draw switches to slot 1 and goes on using itself.
  int drawnFrame = 0;
  // Returning false lets the cursor's usual drawing go on after the switch.
  p.Hook = [&](dialog_item *item, int msg, intptr_t, intptr_t, int *) {
    if (msg == MSG_Draw) {
      // This takes the running item out of the dialog system. The next line still reads it, which
      // works only because a replaced item is kept until the draw has ended.
      item->Owner->SetCursor(1, 1);
      drawnFrame = static_cast<di_cursor *>(item)->CurFrame;
    }
    return false;
  };
  s.Dialogs.CreateItem(9, 0, 0, 0, SCENE_Shown);
  s.Dialogs.Draw(*s.Video.Renderer);
  EXPECT_EQ(drawnFrame, 1);
  EXPECT_EQ(s.Take(MSG_Draw).size(), 1u) << "the old cursor is not drawn again";
  EXPECT_EQ(s.Take(MSG_Detach).size(), 0u) << "and never detached";
  auto *now = static_cast<di_cursor *>(s.Dialogs.FindItem(ID_Cursor));
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->FirstFrame, 3);
  EXPECT_EQ(s.Dialogs.CurCursor, 1);
  // The new cursor, in its place and on top.
  const draw_list &items = *s.Video.Renderer->Current;
  // The old cursor finishes its own draw, and the new one is queued twice after it. Item 9 adds no
  // picture.
  ASSERT_EQ(items.Size(), 3u);
  EXPECT_EQ(items[2].Image, now->MainSprite);
  EXPECT_TRUE(CheckInvariants(s.Dialogs));
  s.Video.Present();
}
