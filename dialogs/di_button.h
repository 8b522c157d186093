#pragma once
// Buttons: a static item with a behaviour type (push, toggle, radio), a
// pressed state, a caption, sounds and a brightness highlight animated by
// an effect track (brighter while hovered, more while pressed). Pressing
// notifies the parent dialog; releasing plays the push sound and, for push
// buttons, runs the item's Lua chunk. The extended button shows other
// pictures while hovered and while hovered and pressed instead of the
// highlight.
#include <string>

#include "dialogs/dialog_item.h"
#include "graphics/text/text_drawing.h"

class font;
class renderer;

enum : int {
  BT_Push = 1,
  BT_Toggle = 2,
  BT_Radio = 3,
};

enum : int {
  BS_Up = 1,
  BS_Down = 2,
};

// The highlight of a button (percent x 256) and its fades (time units; the
// animation pass moves 5 at a time).
constexpr int32_t BUTTON_HighlightHover = 5120;
constexpr int32_t BUTTON_HighlightPressed = 7680;
constexpr int32_t BUTTON_FadeHover = 10;
constexpr int32_t BUTTON_FadeState = 20;
// The ID of the brightness track in a button's Effects.
constexpr int32_t BUTTON_HighlightTrack = 1;

class di_button : public di_static {
public:
  di_button() = default;
  di_button(const di_button &) = default;

  int GetKind() const override { return DLG_Button; }
  bool IsKindOf(int kind) const override { return kind == DLG_Button || di_static::IsKindOf(kind); }
  std::unique_ptr<dialog_item> Clone() const override;

  static int DefaultWorkFunction(dialog_item *item, int msg, intptr_t a, intptr_t b);

  // The caption from the owner's fonts and interface texts (SetCaption).
  void SetText(int fontId, int textIndex, int halign, int valign);
  // Stores the font and a copy of the text and places the caption inside
  // the button: halign 1 left, 2 right, else centred; valign 3 top, 4
  // bottom, else centred. Nothing when the font or the text is null. The
  // place stays when the button moves later.
  void SetCaption(const font *captionFont, const char16_t *text, int halign, int valign);
  // Fades the highlight from its current value to value over duration time
  // units; nothing without the brightness track.
  void Fade(int32_t value, int32_t duration);

  int32_t Type = BT_Push;
  int32_t State = BS_Up;
  const font *CaptionFont = nullptr;
  std::u16string Caption; // empty: none
  int32_t CaptionX = 0, CaptionY = 0;
  queued_text QueuedCaption; // the glyphs the caption queued in the last frame
  unsigned ActSound = 0;     // stored for the script; nothing plays it
  unsigned PushSound = 0;    // 0: the dialog system's PushSound

protected:
  // What both button classes do on a press, a release and a new state.
  void Press();
  void Release();
  void ChangeState(int32_t state, bool fade);
  // The mouse and state messages of both classes: the plain button fades
  // its highlight, the extended one keeps its hover flag instead.
  void Pointer(int msg, intptr_t a, bool extended);
  // The picture, the caption and, while hovered, the tooltip.
  void DrawParts(renderer &target, sprite *picture);
};

class di_ext_button : public di_button {
public:
  di_ext_button() = default;
  di_ext_button(const di_ext_button &) = default;

  int GetKind() const override { return DLG_ExtButton; }
  bool IsKindOf(int kind) const override { return kind == DLG_ExtButton || di_button::IsKindOf(kind); }
  std::unique_ptr<dialog_item> Clone() const override;

  static int DefaultWorkFunction(dialog_item *item, int msg, intptr_t a, intptr_t b);
  // Hovered: PushSprite when down, else ActSprite; not hovered: MainSprite.
  sprite *Picture() const;

  sprite *ActSprite = nullptr;  // not owned
  sprite *PushSprite = nullptr; // not owned
  int32_t Hover = 0;
};
