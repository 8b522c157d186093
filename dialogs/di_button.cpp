#include "dialogs/di_button.h"

#include "dialogs/dialog_system.h"
#include "graphics/effects/brightness_effect.h"
#include "graphics/renderer.h"
#include "graphics/sprites/sprite.h"
#include "graphics/text/text_drawing.h"

std::unique_ptr<dialog_item> di_button::Clone() const {
  return std::unique_ptr<dialog_item>(new di_button(*this));
}

std::unique_ptr<dialog_item> di_ext_button::Clone() const {
  return std::unique_ptr<dialog_item>(new di_ext_button(*this));
}

void di_button::SetText(int fontId, int textIndex, int halign, int valign) {
  if (!Owner) return;
  SetCaption(Owner->FindFont(fontId), Owner->InterfaceText(textIndex), halign, valign);
}

void di_button::SetCaption(const font *captionFont, const char16_t *text, int halign, int valign) {
  if (!captionFont || !text) return;
  CaptionFont = captionFont;
  Caption = text;
  int w = 0, h = 0;
  // A text that cannot be measured counts as 0 by 0, so a centred one starts at the middle of the
  // button.
  if (!MeasureString(text, captionFont, &w, &h)) w = h = 0;
  // With X 100, W 80 and a text 30 wide, left gives 100, right 150 and centred 125. A centred text
  // wider than the button sticks out equally on both sides. The sums are 64-bit so that X + W
  // cannot overflow.
  const int64_t x = halign == 1 ? X : halign == 2 ? int64_t(X) + W - w : X + (int64_t(W) - w) / 2;
  const int64_t y = valign == 3 ? Y : valign == 4 ? int64_t(Y) + H - h : Y + (int64_t(H) - h) / 2;
  CaptionX = static_cast<int32_t>(x);
  CaptionY = static_cast<int32_t>(y);
}

void di_button::Fade(int32_t value, int32_t duration) {
  effect_track *track = Effects.Find(EFFECT_Brightness, BUTTON_HighlightTrack);
  if (!track) return;
  brightness_key now;
  track->EvaluateKey(now);
  track->ClearKeys();
  now.Time = track->GetTime();
  track->AddKey(now);
  brightness_key target;
  target.Time = static_cast<int32_t>(int64_t(track->GetTime()) + duration);
  target.Value = value;
  track->AddKey(target);
}

void di_button::Press() {
  // The parent hears of the press before the state message is sent.
  Notify(NTF_Pressed);
  switch (Type) {
  case BT_Push:
    Send(MSG_SetState, BS_Down);
    break;
  case BT_Toggle:
    Send(MSG_SetState, State == BS_Down ? BS_Up : BS_Down);
    break;
  case BT_Radio:
    Send(MSG_SetState, BS_Down);
    break;
  }
}

void di_button::Release() {
  if (!Owner) return;
  Owner->PlaySound(PushSound ? PushSound : Owner->PushSound);
  // Toggle and radio buttons play the sound too, but keep their state and run no chunk on release.
  if (Type != BT_Push) return;
  Send(MSG_SetState, BS_Up);
  if (!LuaWorker.empty()) {
    // The chunk may replace the item's own text while it runs.
    const std::string chunk = LuaWorker;
    Owner->RunChunk(chunk);
  }
}

void di_button::ChangeState(int32_t state, bool fade) {
  // State is stored before the notification, so a parent that looks at the button finds the new
  // value.
  State = state;
  Notify(state == BS_Down ? NTF_StateDown : NTF_StateUp);
  if (fade) Fade(state == BS_Down ? BUTTON_HighlightPressed : 0, BUTTON_FadeState);
  // The BS_Up sent to the other members below ends at this test, so releasing them starts no
  // further round through the group.
  if (Type != BT_Radio || State != BS_Down) return;
  // The other pressed buttons of the group are released; the group is the
  // run of buttons (of either class) from its first member.
  for (dialog_item *m = GetGroupFirst(); m && m->IsKindOf(DLG_Button); m = m->GetGroupNext())
    if (m != this && static_cast<di_button *>(m)->State == BS_Down) m->Send(MSG_SetState, BS_Up);
}

void di_button::Pointer(int msg, intptr_t a, bool extended) {
  switch (msg) {
  case MSG_MouseEnter:
  case MSG_MouseLeave: {
    const bool enter = msg == MSG_MouseEnter;
    // The cast holds only because di_ext_button's work function alone passes true for extended.
    if (extended)
      static_cast<di_ext_button *>(this)->Hover = enter ? 1 : 0;
    else
      Fade(enter ? BUTTON_HighlightHover : 0, BUTTON_FadeHover);
    Notify(enter ? NTF_MouseEnter : NTF_MouseLeave);
    break;
  }
  case MSG_LButtonDown:
    Press();
    break;
  case MSG_LButtonUp:
    Release();
    break;
  case MSG_SetState:
    // The extended button gets no fade, as its work function sets up no highlight track.
    ChangeState(static_cast<int32_t>(a), !extended);
    break;
  }
}

void di_button::DrawParts(renderer &target, sprite *picture) {
  QueueWithEffects(target, picture, X, Y);
  if (CaptionFont && !Caption.empty()) QueuedCaption.Draw(CaptionX, CaptionY, Caption, CaptionFont, &target);
  // The tooltip takes the hover highlight too.
  if (Tooltip && Owner && ID == Owner->HoverID) QueueWithEffects(target, Tooltip.get(), TooltipX, TooltipY);
}

int di_button::DefaultWorkFunction(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  auto *self = static_cast<di_button *>(item);
  switch (msg) {
  case MSG_Attach: {
    // The highlight track: brightness 0 at time 0, forwards, clamped.
    effect_track track;
    track.ID = BUTTON_HighlightTrack;
    track.SetEffect(std::make_unique<brightness_effect>());
    brightness_key key;
    track.AddKey(key);
    // A work function can be attached more than once; clearing first leaves a single track with
    // the highlight ID.
    self->Effects.Clear();
    self->Effects.PushBack(track);
    break;
  }
  case MSG_Draw:
    if (a) self->DrawParts(*reinterpret_cast<renderer *>(a), self->MainSprite);
    // Returns here because di_static would draw the main picture a second time.
    return 1;
  default:
    // Messages handled by Pointer still go on to di_static; MSG_Animate has to reach it, or the
    // fades would stand still.
    self->Pointer(msg, a, false);
  }
  return di_static::DefaultWorkFunction(item, msg, a, b);
}

sprite *di_ext_button::Picture() const {
  // Either hover picture may be null, in which case QueueWithEffects draws nothing for it.
  if (Hover == 1) return State == BS_Down ? PushSprite : ActSprite;
  return MainSprite;
}

int di_ext_button::DefaultWorkFunction(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  auto *self = static_cast<di_ext_button *>(item);
  switch (msg) {
  case MSG_Draw:
    if (a) self->DrawParts(*reinterpret_cast<renderer *>(a), self->Picture());
    return 1;
  case MSG_HitTest:
    // The whole rectangle counts, while di_static would test the pixels of MainSprite.
    return self->BoxTest(a, b);
  default:
    self->Pointer(msg, a, true);
  }
  return di_static::DefaultWorkFunction(item, msg, a, b);
}

di_button *dialog_system::CreateButton(int id, int parentID, int x, int y, unsigned flags, int spriteIndex) {
  sprite *picture = BankSprite(spriteIndex);
  if (!picture) return nullptr;
  di_button proto;
  proto.Place(id, parentID, x, y, flags);
  proto.W = picture->Width;
  proto.H = picture->Height;
  proto.MainSprite = picture;
  proto.WorkFunc = di_button::DefaultWorkFunction;
  return static_cast<di_button *>(AddItem(proto));
}

di_ext_button *dialog_system::CreateExtButton(int id, int parentID, int x, int y, unsigned flags, int main,
                                              int act, int push) {
  sprite *picture = BankSprite(main);
  // Only the main picture is required; the other two are passed on even when null.
  if (!picture) return nullptr;
  return CreateExtButtonFromSprites(id, parentID, x, y, flags, picture, BankSprite(act), BankSprite(push));
}

di_ext_button *dialog_system::CreateExtButtonFromSprites(int id, int parentID, int x, int y, unsigned flags,
                                                         sprite *main, sprite *act, sprite *push) {
  if (!main) return nullptr;
  di_ext_button proto;
  proto.Place(id, parentID, x, y, flags);
  // The size comes from the main picture and stays the same whichever picture is shown.
  proto.W = main->Width;
  proto.H = main->Height;
  proto.MainSprite = main;
  proto.ActSprite = act;
  proto.PushSprite = push;
  proto.WorkFunc = di_ext_button::DefaultWorkFunction;
  return static_cast<di_ext_button *>(AddItem(proto));
}
