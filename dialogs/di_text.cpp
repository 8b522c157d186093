#include "dialogs/di_text.h"

#include <algorithm>

#include "dialogs/dialog_system.h"
#include "engine/input_system.h"
#include "engine/log/log.h"
#include "engine/result.h"
#include "graphics/renderer.h"
#include "graphics/sprites/sprite.h"
#include "graphics/text/font.h"
#include "graphics/text/text_drawing.h"

std::unique_ptr<dialog_item> di_text::Clone() const {
  return std::unique_ptr<dialog_item>(new di_text(*this));
}

std::unique_ptr<dialog_item> di_edit::Clone() const {
  return std::unique_ptr<dialog_item>(new di_edit(*this));
}

int di_text::SetText(const char16_t *text) {
  if (!Font) return RES_Fail;
  Text = text ? text : u"";
  return Measure();
}

int32_t di_text::WidthOf(std::size_t count) const {
  if (!Font) return 0;
  int64_t width = 0;
  for (std::size_t i = 0; i < count && i < Text.size(); ++i) {
    const sprite *glyph = Font->FindGlyph(Text[i]);
    // Spacing follows each character, the last one and those without a glyph included: widths 6
    // and 8 with spacing 1 give 7 + 9 = 16.
    width += (glyph ? glyph->Width : 0) + Font->Spacing;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(width, INT32_MIN, INT32_MAX));
}

int di_text::Measure() {
  if (!Font) return RES_Fail;
  W = WidthOf(Text.size());
  H = Font->LineHeight;
  return RES_Ok;
}

int di_text::DefaultWorkFunction(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  auto *self = static_cast<di_text *>(item);
  switch (msg) {
  case MSG_Draw:
    if (a) self->Queued.Draw(self->X, self->Y, self->Text, self->Font, reinterpret_cast<renderer *>(a));
    break;
  case MSG_SetText:
    self->SetText(reinterpret_cast<const char16_t *>(a));
    break;
  }
  return dialog_item::DefaultWorkFunction(item, msg, a, b);
}

int di_edit::SetText(const char16_t *text) {
  Text.assign(static_cast<std::size_t>(MaxLength), u' ');
  // A null text leaves the field blank, and a longer one is cut at MaxLength.
  for (int32_t i = 0; text && i < MaxLength && text[i]; ++i)
    Text[static_cast<std::size_t>(i)] = text[i];
  Caret = End();
  return RES_Ok;
}

int32_t di_edit::End() const {
  // The buffer may be longer than the editable part, and places beyond MaxLength must not count.
  int32_t end = std::min<int32_t>(MaxLength, static_cast<int32_t>(Text.size()));
  // Only trailing blanks are skipped: "a b" followed by blanks gives 3.
  while (end > 0 && Text[static_cast<std::size_t>(end) - 1] == u' ')
    --end;
  return end;
}

namespace {

// The code sent on to the parent dialog for a key that means something to
// the dialog, not to the text; 0 for the editing keys.
int DialogKey(int code) {
  switch (code) {
  case SCAN_Escape:
  case SCAN_Enter:
  case SCAN_LeftCtrl:
  case SCAN_LeftShift:
  case SCAN_RightShift:
  case SCAN_LeftAlt:
  case SCAN_NumLock:
  case SCAN_F11:
  case SCAN_F12:
  case SCAN_RightCtrl:
  case SCAN_RightAlt:
  case SCAN_PageUp:
  case SCAN_PageDown:
    return code;
  case SCAN_PadEnter:
    return SCAN_Enter;
  default:
    return code >= SCAN_F1 && code <= SCAN_F10 ? code : 0;
  }
}

// An editing key on the buffer p of max places with the caret before place
// caret (end: the place after the last non-blank): whether the text
// changed.
bool EditKey(char16_t *p, int32_t max, int32_t &caret, int32_t end, int code) {
  switch (code) {
  case SCAN_Backspace:
    if (caret <= 0) return false;
    std::copy(p + caret, p + max, p + caret - 1);
    p[max - 1] = u' ';
    --caret;
    return true;
  case SCAN_Delete:
    if (caret >= max) return false;
    std::copy(p + caret + 1, p + max, p + caret);
    p[max - 1] = u' ';
    return true;
  case SCAN_Home:
    caret = 0;
    return false;
  case SCAN_End:
    caret = end;
    return false;
  case SCAN_Left:
    if (caret > 0) --caret;
    return false;
  case SCAN_Right:
    if (caret < max) ++caret;
    return false;
  default:
    if (caret >= max) return false;
    std::copy_backward(p + caret, p + max - 1, p + max);
    p[caret] = input_system::ScanCodeToChar(code);
    ++caret;
    return true;
  }
}

} // namespace

void di_edit::Key(int code, intptr_t b) {
  if (int forwarded = DialogKey(code)) {
    if (Owner) Owner->SendMessage(ParentID, MSG_KeyDown, forwarded, b);
    return;
  }
  // The buffer always holds the editable places.
  if (Text.size() < static_cast<std::size_t>(MaxLength))
    Text.resize(static_cast<std::size_t>(MaxLength), u' ');
  if (!EditKey(Text.data(), MaxLength, Caret, End(), code)) return;
  Measure();
  Notify(NTF_TextChanged);
}

int di_edit::DefaultWorkFunction(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  auto *self = static_cast<di_edit *>(item);
  switch (msg) {
  case MSG_Draw:
    // Four update passes on, four off; under the text.
    if (a && self->Owner && self->Owner->FocusID == self->ID && (self->Owner->UpdateCount & 4) &&
        self->Font) {
      if (sprite *caret = const_cast<font *>(self->Font)->FindGlyph(u'_')) {
        // The caret stands after the characters before it: with X 50 and three characters of 7
        // each, it is drawn at 71.
        const int32_t x =
            static_cast<int32_t>(int64_t(self->X) + self->WidthOf(static_cast<std::size_t>(self->Caret)));
        reinterpret_cast<renderer *>(a)->DrawSprite(caret, x, self->Y, 1, nullptr, false);
      }
    }
    break;
  case MSG_LButtonDown:
    // The focus is requested before the parent is told, so its handler runs after the request.
    self->SetFocus();
    self->Notify(NTF_FocusTaken);
    break;
  case MSG_MouseEnter:
    self->Notify(NTF_MouseEnter);
    break;
  case MSG_MouseLeave:
    self->Notify(NTF_MouseLeave);
    break;
  case MSG_KeyDown:
    self->Key(static_cast<int>(a), b);
    break;
  case MSG_SetText:
    self->SetText(reinterpret_cast<const char16_t *>(a));
    // Must not fall through: di_text would then store the bare text over the padded buffer and
    // lose the blanks.
    return 1;
  }
  return di_text::DefaultWorkFunction(item, msg, a, b);
}

di_text *dialog_system::CreateText(int id, int parentID, int x, int y, unsigned flags, int fontId,
                                   int textIndex) {
  di_text proto;
  proto.Place(id, parentID, x, y, flags);
  proto.Font = FindFont(fontId);
  // The result is not checked: without a font the item is still created, with an empty text.
  proto.SetText(InterfaceText(textIndex));
  proto.WorkFunc = di_text::DefaultWorkFunction;
  return static_cast<di_text *>(AddItem(proto));
}

di_edit *dialog_system::CreateEdit(int id, int parentID, int x, int y, int w, int h, unsigned flags,
                                   int fontId, int length) {
  const font *f = FindFont(fontId);
  // The number of editable characters comes from the widest glyph.
  if (!f || f->MaxWidth <= 0) {
    LogPrint(LOG_Error, "dialog_system::CreateEdit : font %d %s", fontId,
             f ? "has no glyphs" : "is not loaded");
    return nullptr;
  }
  di_edit proto;
  proto.Place(id, parentID, x, y, flags);
  proto.W = w;
  proto.H = h;
  proto.Font = f;
  // A width of 200 and a widest glyph of 12 give 16 characters; the spacing is not counted. The
  // test above keeps the divisor positive.
  proto.MaxLength = std::max(0, w / f->MaxWidth);
  // A greater length enlarges the buffer but not the number of editable characters.
  proto.Text.assign(static_cast<std::size_t>(std::max(length, proto.MaxLength)), u' ');
  proto.WorkFunc = di_edit::DefaultWorkFunction;
  return static_cast<di_edit *>(AddItem(proto));
}
