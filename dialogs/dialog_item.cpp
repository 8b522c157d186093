#include "dialogs/dialog_item.h"

#include "dialogs/dialog_system.h"
#include "engine/log/log.h"
#include "engine/result.h"
#include "graphics/renderer.h"
#include "graphics/sprites/sprite.h"
#include "graphics/text/text_drawing.h"

// Owner is not taken over: a copy does not belong to the dialog system of its source.
dialog_item::dialog_item(const dialog_item &other)
    : ID(other.ID), ParentID(other.ParentID), X(other.X), Y(other.Y), W(other.W), H(other.H),
      Flags(other.Flags), Params(other.Params), LuaWorker(other.LuaWorker), WorkFunc(other.WorkFunc) {}

std::unique_ptr<dialog_item> dialog_item::Clone() const {
  return std::unique_ptr<dialog_item>(new dialog_item(*this));
}

int dialog_item::BoxTest(intptr_t a, intptr_t b) const {
  // The point is relative to the item. As unsigned, a negative coordinate becomes huge and fails
  // the same comparison: -1 turns into 4294967295.
  return static_cast<uint32_t>(a) < static_cast<uint32_t>(W) &&
         static_cast<uint32_t>(b) < static_cast<uint32_t>(H);
}

int dialog_item::DefaultWorkFunction(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  if (msg == MSG_HitTest) return item->BoxTest(a, b);
  return 0;
}

int dialog_item::Send(int msg, intptr_t a, intptr_t b) {
  if (Owner) return Owner->Call(this, msg, a, b);
  return WorkFunc ? WorkFunc(this, msg, a, b) : 0;
}

void dialog_item::Notify(int code) {
  if (Owner) Owner->SendMessage(ParentID, MSG_Notify, code, ID);
}

int dialog_item::SetFocus() {
  if (Owner) Owner->SetFocus(ID);
  return 0;
}

dialog_item *dialog_item::GetGroupFirst() {
  return Owner ? Owner->GroupFirst(this) : nullptr;
}

dialog_item *dialog_item::GetGroupNext() {
  return Owner ? Owner->GroupNext(this) : nullptr;
}

void dialog_item::SetWorkFunction(work_function fn) {
  // Null selects the plain item function whatever the class, so a button would then no longer draw
  // or react.
  if (!fn) fn = DefaultWorkFunction;
  // The old function must get the detach and the new one the attach; a button, for one, builds its
  // highlight track on attach.
  Send(MSG_Detach);
  WorkFunc = fn;
  Send(MSG_Attach);
}

int dialog_item::SetWorkFunctionByHandle(int handle) {
  const work_function_table::entry *e = Owner ? Owner->WorkFunctions.Find(handle) : nullptr;
  if (!e) {
    LogPrint(LOG_Error, "dialog_item::SetWorkFunction : %d names no work function (item %d)", handle, ID);
    return RES_Fail;
  }
  // Work functions cast the item to their class unchecked, so a wrong kind would reach members it
  // lacks. Derived kinds pass: an extended button also counts as a button.
  if (!IsKindOf(e->ItemKind)) {
    LogPrint(LOG_Error,
             "dialog_item::SetWorkFunction : work function %d is not made for item %d of kind 0x%x", handle,
             ID, GetKind());
    return RES_Fail;
  }
  SetWorkFunction(e->Function);
  return RES_Ok;
}

// The main picture is shared between copies, but each copy owns its tooltip and therefore gets a
// new sprite.
di_static::di_static(const di_static &other)
    : dialog_item(other), MainSprite(other.MainSprite), Effects(other.Effects),
      Tooltip(other.Tooltip ? new sprite(*other.Tooltip) : nullptr), TooltipX(other.TooltipX),
      TooltipY(other.TooltipY) {}

std::unique_ptr<dialog_item> di_static::Clone() const {
  return std::unique_ptr<dialog_item>(new di_static(*this));
}

int di_static::DefaultWorkFunction(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  auto *self = static_cast<di_static *>(item);
  switch (msg) {
  case MSG_Draw:
    if (self->MainSprite && a)
      reinterpret_cast<renderer *>(a)->DrawSpriteTracks(self->MainSprite, self->X, self->Y, 1, &self->Effects,
                                                        false);
    break;
  case MSG_Animate:
    self->Effects.Advance(5);
    break;
  case MSG_HitTest:
    // Without a picture the test falls through to the item's rectangle.
    if (self->MainSprite)
      return self->MainSprite->IsOpaque(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
    break;
  }
  return dialog_item::DefaultWorkFunction(item, msg, a, b);
}

void di_static::QueueWithEffects(renderer &target, sprite *picture, int x, int y) const {
  if (!picture) return;
  for (const effect_track &track : Effects) {
    const sprite_effect *e = track.GetEffect();
    if (!e) continue;
    int ex = x, ey = y, ew = picture->Width, eh = picture->Height;
    e->AdjustRect(&ex, &ey, &ew, &eh);
    if (e->ChangesImage(*picture) || ex != x || ey != y || ew != picture->Width || eh != picture->Height) {
      target.DrawSpriteTracks(picture, x, y, 1, &Effects, false);
      return;
    }
  }
  target.DrawSprite(picture, x, y, 1, nullptr, false);
}

std::unique_ptr<sprite> MakeTooltipPicture(dialog_shell &shell, const sprite &tpl, const char16_t *text,
                                           const font *f) {
  int w = 0, h = 0;
  if (!text || !f || !MeasureString(text, f, &w, &h) || w < 0 || h < 0) return nullptr;
  const int pw = tpl.Width / 3, ph = tpl.Height / 3;
  const int64_t tw = int64_t(w) + 2 * pw, th = int64_t(h) + 2 * ph;
  if (tw > INT32_MAX || th > INT32_MAX) return nullptr;
  std::unique_ptr<sprite> picture = shell.StretchTemplate(tpl, int(tw), int(th));
  if (picture) DrawStringToSprite(pw, ph, text, f, picture.get());
  return picture;
}

int di_static::SetTooltip(int x, int y, int textIndex, int fontId, int templateIndex) {
  if (!Owner) return RES_Fail;
  const font *f = Owner->FindFont(fontId);
  const char16_t *text = Owner->InterfaceText(textIndex);
  const sprite *tpl = Owner->BankSprite(templateIndex);
  dialog_shell *shell = Owner->GetShell();
  if (!f || !text || !tpl || !shell) return RES_Fail;
  std::unique_ptr<sprite> picture = MakeTooltipPicture(*shell, *tpl, text, f);
  if (!picture) return RES_Fail;
  TooltipX = int32_t(int64_t(x) - picture->Width);
  TooltipY = int32_t(int64_t(y) - picture->Height);
  Tooltip = std::move(picture);
  return RES_Ok;
}
