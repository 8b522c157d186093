#pragma once
// What the dialog items use of the game shell, which lives above them: its
// sprite bank (pictures by index, index 0 is no picture), its sound list
// and the stretching of a 3 x 3 template into a picture of any size. The
// shell implements this and hands it to the dialog system while it exists.
#include <memory>

class sprite;
struct sound_record;

class dialog_shell {
public:
  virtual ~dialog_shell() = default;
  // The bank's picture of the index; null for 0 and outside the bank.
  virtual sprite *BankSprite(int index) = 0;
  // The shell's sound of the id; null when there is none.
  virtual const sound_record *FindSound(int id) = 0;
  // A w x h picture stretched from the template; null when it cannot be
  // made.
  virtual std::unique_ptr<sprite> StretchTemplate(const sprite &tpl, int w, int h) = 0;
};
