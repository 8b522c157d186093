#pragma once
// The mouse pointer: an animated picture of the shell's bank that the
// dialog system moves to the mouse and draws on top of everything. It has
// the ID ID_Cursor, no parent and never IF_Enabled (the hit test never
// finds it); at most one exists (dialog_system::SetCursor).
#include "dialogs/dialog_item.h"

class di_cursor : public di_static {
public:
  di_cursor() = default;
  di_cursor(const di_cursor &) = default;

  int GetKind() const override { return DLG_Cursor; }
  bool IsKindOf(int kind) const override { return kind == DLG_Cursor || di_static::IsKindOf(kind); }
  std::unique_ptr<dialog_item> Clone() const override;

  // MSG_Attach: the first picture; MSG_Update: the next one, back to the
  // first after the last.
  static int DefaultWorkFunction(dialog_item *item, int msg, intptr_t a, intptr_t b);

  int32_t FirstFrame = 0; // bank index of the first picture
  int32_t LastFrame = 0;  // of the last (inclusive)
  int32_t CurFrame = 0;   // of the one shown
};
