#pragma once
// The state of the menus' controls, kept in their items' State: the
// save-file list and the sliders. Readable for the tests.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/dialog_item.h"

class font;
class sprite;

// One save game of the list: its name without the extension, and the
// file's creation time (kept, not shown).
struct file_entry {
  std::u16string Name;
  uint64_t Created = 0;
};

class file_list : public item_state {
public:
  int32_t VisibleRows = 0;
  int32_t Selected = -1;
  int32_t Top = 0;
  uint32_t LastClick = 0;                     // clock of the last click on an entry
  std::unique_ptr<sprite> RowHighlight;       // all entries fit
  std::unique_ptr<sprite> RowHighlightNarrow; // beside the scroll bar
  std::unique_ptr<sprite> Bar;
  sprite *Knob = nullptr; // the bank's, not owned
  int32_t BarX = 0, BarY = 0, BarWidth = 0;
  int32_t TrackLength = 0; // where the knob may stand; the bar takes clicks only when positive
  const font *Font = nullptr;
  std::vector<file_entry> Entries;

  int32_t Count() const { return static_cast<int32_t>(Entries.size()); }
  // More entries than rows: the bar and the knob are shown.
  bool Scrolls() const { return Count() > VisibleRows; }
  // The largest Top that still fills the rows.
  int32_t MaxTop() const { return Count() > VisibleRows ? Count() - VisibleRows : 0; }
};

class slider : public item_state {
public:
  int32_t Min = 0, Max = 0, Value = 0;
  const font *Font = nullptr;
  sprite *Knob = nullptr; // the bank's, not owned
};

// The list or slider of an item; null when it has none.
inline const file_list *FileListOf(dialog_item &item) {
  return StateOf<file_list>(item);
}
inline const slider *SliderOf(dialog_item &item) {
  return StateOf<slider>(item);
}
