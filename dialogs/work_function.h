#pragma once
// The message protocol of the dialog items. Every item does its work in one
// work function, called synchronously with a message code and two
// arguments; each item class has a default function, and the front-end
// replaces an item's function with one of its own that handles what it
// needs and hands the message on to the default of the item's class
// (returning its result). A function swallows a message by returning
// without that call.
//
// The arguments are pointer-sized: MSG_Draw carries the renderer and
// MSG_SetText a text.
#include <cstdint>

class dialog_item;

using work_function = int (*)(dialog_item *item, int msg, intptr_t a, intptr_t b);

// Message codes. Mouse positions (a, b) arrive relative to the receiving
// item's top-left corner.
enum : int {
  MSG_Draw = 0x100,        // a: the renderer
  MSG_Update = 0x300,      // once per frame in which the main timer advanced
  MSG_Animate = 0x301,     // right after the update pass
  MSG_LButtonDown = 0x401, // a, b: position
  MSG_LButtonUp = 0x402,   // also sent with (0, 0) to press a button from the keyboard
  MSG_MouseMove = 0x403,
  MSG_HitTest = 0x405,    // nonzero answer: the point lies on the item
  MSG_MouseEnter = 0x406, // the item became the hovered one
  MSG_MouseLeave = 0x407, // it no longer is
  MSG_RButtonDown = 0x408,
  MSG_RButtonUp = 0x409,
  MSG_MButtonDown = 0x40a,
  MSG_MButtonUp = 0x40b,
  MSG_WheelUp = 0x40c,   // a: the wheel amount, made relative like a position
  MSG_WheelDown = 0x40d, // a: the amount negated, made relative
  MSG_Notify = 0x500,    // a: notification code, b: the sender's ID
  MSG_KeyDown = 0x601,   // a: scan code; only to the focused item
  MSG_KeyUp = 0x602,
  MSG_Attach = 0x901,     // after insertion, and to a function newly installed
  MSG_Detach = 0x902,     // before destruction, and to a function replaced
  MSG_Refresh = 0x1001,   // the game's own functions from here up
  MSG_SelChange = 0x1002, // a: new selection index
  MSG_Confirmed = 0x100a,
  MSG_SetState = 0x1104, // a: new button state
  MSG_SetText = 0x1108,  // a: a 0-terminated UTF-16 text
};

// Notification codes: a of MSG_Notify, sent to the sender's parent.
enum : int {
  NTF_Pressed = 0x1101,     // a button got MSG_LButtonDown
  NTF_StateDown = 0x1102,   // a button's state became BS_Down
  NTF_StateUp = 0x1103,     // a button's state became anything else
  NTF_FocusTaken = 0x1105,  // an edit field took the focus by a click
  NTF_TextChanged = 0x1108, // an edit field's text changed by a key
  NTF_MouseEnter = 0x1110,
  NTF_MouseLeave = 0x1111,
};

// Item flags. Showing or hiding an item sets or clears IF_Enabled and
// IF_Visible together.
enum : uint32_t {
  IF_Enabled = 1,
  IF_GroupStart = 2,
  IF_Visible = 4,
  IF_Deleted = 8,
};

// Kind codes of the item classes (GetKind).
enum : int {
  DLG_Item = 0x7000,
  DLG_Static = 0x7100,
  DLG_Button = 0x7200,
  DLG_ExtButton = 0x7210,
  DLG_Text = 0x7300,
  DLG_Edit = 0x7310,
  DLG_Cursor = 0x7400,
  DLG_GameView = 0x7500,
};

// The ID of the mouse cursor item.
constexpr int32_t ID_Cursor = 0x10000001;
