#pragma once
// A text in a bitmap font (labels, the frame rate and version strings), and
// the single-line edit field built on it: a fixed-length buffer of blanks
// with a blinking caret, edited by scan codes (the save-game name).
#include <string>

#include "dialogs/dialog_item.h"
#include "engine/scan_codes.h"
#include "graphics/text/text_drawing.h"

class font;

class di_text : public dialog_item {
public:
  di_text() = default;
  di_text(const di_text &) = default;

  int GetKind() const override { return DLG_Text; }
  bool IsKindOf(int kind) const override { return kind == DLG_Text || dialog_item::IsKindOf(kind); }
  std::unique_ptr<dialog_item> Clone() const override;

  // MSG_Draw: the text; MSG_SetText: SetText.
  static int DefaultWorkFunction(dialog_item *item, int msg, intptr_t a, intptr_t b);

  // A copy of the text (null: empty), then Measure. RES_Ok, or RES_Fail without
  // a font (nothing changes).
  int SetText(const char16_t *text);
  // W = the glyph widths (0 for a character without glyph) plus the
  // spacing, over every character, escapes included; H = the line height.
  // RES_Ok, or RES_Fail without a font.
  int Measure();
  // The width of the first count characters as Measure counts it.
  int32_t WidthOf(std::size_t count) const;

  std::u16string Text;
  const font *Font = nullptr;
  // The glyphs the text queued in the last frame.
  queued_text Queued;
};

class di_edit : public di_text {
public:
  di_edit() = default;
  di_edit(const di_edit &) = default;

  int GetKind() const override { return DLG_Edit; }
  bool IsKindOf(int kind) const override { return kind == DLG_Edit || di_text::IsKindOf(kind); }
  std::unique_ptr<dialog_item> Clone() const override;

  // MSG_Draw: the blinking caret while focused, under the text;
  // MSG_LButtonDown: takes the focus; MSG_KeyDown: the editing keys;
  // MSG_SetText: SetText (answers 1).
  static int DefaultWorkFunction(dialog_item *item, int msg, intptr_t a, intptr_t b);

  // A new buffer of MaxLength blanks with the first characters of the text
  // (at most MaxLength) over them; the caret goes after the last non-blank.
  // Hides di_text::SetText. 0.
  int SetText(const char16_t *text);
  // One key: editing, moving the caret, or sent on to the parent dialog.
  void Key(int code, intptr_t b);
  // The place after the last non-blank editable character.
  int32_t End() const;

  // Editable characters; the buffer holds at least as many, blank-padded.
  int32_t MaxLength = 0;
  int32_t Caret = 0; // 0..MaxLength
};
