/*
 * Steps the mouse pointer through a run of bank pictures, one for each update message.
 */
#include "dialogs/di_cursor.h"

#include "dialogs/dialog_system.h"

std::unique_ptr<dialog_item> di_cursor::Clone() const {
  return std::unique_ptr<dialog_item>(new di_cursor(*this));
}

int di_cursor::DefaultWorkFunction(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  auto *self = static_cast<di_cursor *>(item);
  switch (msg) {
  case MSG_Update:
    // With frames 3 to 5, 4 is followed by 5 and 5 by 3; a value beyond the last also returns to
    // the first.
    self->CurFrame = self->CurFrame >= self->LastFrame ? self->FirstFrame : self->CurFrame + 1;
    if (self->Owner) self->MainSprite = self->Owner->BankSprite(self->CurFrame);
    break;
  case MSG_Attach:
    if (self->Owner) self->MainSprite = self->Owner->BankSprite(self->FirstFrame);
    break;
  }
  return di_static::DefaultWorkFunction(item, msg, a, b);
}
