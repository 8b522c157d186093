#pragma once
// The values the scripts hold in place of the program's objects: a
// reference names the object and is resolved again at each use. Shared by
// the two parts of the script interface; only this folder uses them.
#include <stdexcept>

#include "dialogs/dialog_system.h"
#include "frontend/script/script_interface.h"

namespace script_refs {

// The dialog system (GetDialogs).
struct dialogs_ref {
  dialog_system *Dialogs;
};

// An item of the dialog system; each class of the interface has its own
// reference class, derived as the item classes are, so the binding offers
// a base's members on a derived item.
struct item_ref {
  dialog_system *Dialogs;
  dialog_item *Item;
};
struct static_ref : item_ref {};
struct button_ref : static_ref {};
struct ext_button_ref : button_ref {};
struct text_ref : item_ref {};
struct edit_ref : text_ref {};

// The game shell (GetShell), found through the host at each use.
struct shell_ref {
  script_host *Host;
};

// What a script did wrong; the binding turns it into an error of the
// calling script.
class script_misuse : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The item a reference names, as the class T: found in the dialog system's
// list, else (the item is gone) a script error.
template <class T> T &Live(const item_ref &ref) {
  dialog_system &d = *ref.Dialogs;
  for (std::size_t i = 0; i < d.ItemCount(); ++i)
    if (d.ItemAt(i) == ref.Item) {
      if (T *item = dynamic_cast<T *>(ref.Item)) return *item;
      break;
    }
  throw script_misuse("the dialog item no longer exists");
}

} // namespace script_refs
