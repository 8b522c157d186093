// The save-file list of the load and save dialogs: the save games of the
// save folder, a selection moved by keys, wheel, scroll bar and clicks, a
// double click that confirms as Enter does, and the selected name copied
// into the dialog's edit field.
#include "dialogs/di_text.h"
#include "dialogs/dialog_system.h"
#include "engine/log/log.h"
#include "engine/script/script_interpreter.h"
#include "engine/text/codepage.h"
#include "frontend/menus/menu_common.h"
#include "frontend/menus/menu_controls.h"
#include "frontend/menus/menu_work_functions.h"
#include "frontend/shell/game_shell.h"
#include "graphics/display_format.h"
#include "graphics/renderer.h"
#include "graphics/sprites/sprite.h"
#include "graphics/text/font.h"
#include "graphics/text/text_drawing.h"
#include "platform/clock.h"
#include "platform/host_file.h"

#include <algorithm>
#include <cstring>

using namespace menus;

// The bank picture the interface script names; null when it names none.
sprite *menus::NamedPicture(dialog_system &d, const char *name) {
  if (!d.Services.Script) return nullptr;
  int index = 0;
  try {
    index = d.Services.Script->NameToSprite(name);
  } catch (const script_error &e) {
    // Lua is calling: the picture is missing, the script goes on.
    LogPrint(LOG_Error, "menus : %s", e.what());
  }
  return d.BankSprite(index);
}

namespace {

// A row's highlight: filled with the display colour of the lowest red bit.
std::unique_ptr<sprite> Highlight(int w, int h) {
  if (w <= 0 || h <= 0) return nullptr;
  auto s = std::make_unique<sprite>();
  s->Init("", w, h, 0, 0, SPR_FormatKeyed, 0, true);
  if (!s->Data) return nullptr;
  const display_format &f = DisplayFormat();
  const uint16_t pixel = static_cast<uint16_t>(f.RMask & (8u << (f.Bits - 8)));
  for (uint64_t i = 0; i < s->PixelCount(); ++i)
    std::memcpy(s->Data.get() + i * 2, &pixel, 2);
  return s;
}

void Attach(dialog_item &item) {
  auto made = std::make_unique<file_list>();
  file_list &list = *made;
  item.State = std::move(made);
  dialog_system &d = *item.Owner;
  list.Font = d.NormalFont;
  if (!list.Font) return; // empty and inert
  const int lineHeight = list.Font->LineHeight;
  list.VisibleRows = lineHeight > 0 ? std::max(0, (item.H - 20) / lineHeight) : 0;
  list.Knob = NamedPicture(d, "ScrollMarker");
  const int knobW = list.Knob ? list.Knob->Width : 0, knobH = list.Knob ? list.Knob->Height : 0;
  if (sprite *bar = NamedPicture(d, "ScrollBar"); bar && d.GetShell() && item.H > 20)
    list.Bar = d.GetShell()->StretchTemplate(*bar, bar->Width * 2 / 3, item.H - 20);
  list.BarWidth = list.Bar ? list.Bar->Width : 0;
  list.BarX = item.W + (knobW - list.BarWidth) / 2 - knobW - 10;
  list.BarY = 10;
  list.TrackLength = item.H - 20 - knobH;
  list.RowHighlight = Highlight(item.W - 20, lineHeight);
  list.RowHighlightNarrow = Highlight(item.W - knobW - 30, lineHeight);
}

// The save folder's games, in name order, names in full.
void Refresh(dialog_item &item, file_list &list) {
  list.Entries.clear();
  if (game_shell *shell = ShellOf(item)) {
    std::vector<platform::host_file_entry> files;
    platform::HostListFiles(shell->ProgramPath("save").c_str(), "*.sav", &files);
    for (const platform::host_file_entry &f : files) {
      const std::size_t dot = f.Name.rfind('.');
      const std::string base = dot == std::string::npos ? std::string() : f.Name.substr(0, dot);
      list.Entries.push_back({CodePageToUtf16(base.c_str()), f.Created});
    }
  }
  list.Top = 0;
  list.LastClick = 0;
  if (list.Count() > 0) {
    list.Selected = 0;
    item.Send(MSG_SelChange, 0);
  } else {
    list.Selected = -1;
  }
  item.SetFocus();
}

void Draw(dialog_item &item, file_list &list, renderer &r) {
  const int count = list.Count();
  if (count == 0 || !list.Font) return;
  const bool scrolls = list.Scrolls();
  sprite *highlight = scrolls ? list.RowHighlightNarrow.get() : list.RowHighlight.get();
  const int rows = std::min(list.VisibleRows, count - list.Top);
  for (int i = 0; i < rows; ++i) {
    const int x = item.X + 10, y = item.Y + 10 + i * list.Font->LineHeight;
    const file_entry &e = list.Entries[std::size_t(list.Top + i)];
    if (list.Top + i == list.Selected && highlight) r.DrawSprite(highlight, x, y, 1, nullptr, false);
    DrawString(x + 5, y, e.Name.c_str(), list.Font, &r);
  }
  if (!scrolls) return;
  if (list.Bar) r.DrawSprite(list.Bar.get(), item.X + list.BarX, item.Y + list.BarY, 1, nullptr, false);
  if (list.Knob) {
    const int travel = std::max(0, list.TrackLength);
    const int x = item.X + list.BarX + (list.BarWidth - list.Knob->Width) / 2;
    const int y = item.Y + list.BarY + int(int64_t(travel) * list.Top / (count - list.VisibleRows));
    r.DrawSprite(list.Knob, x, y, 1, nullptr, false);
  }
}

void Click(dialog_item &item, file_list &list, int x, int y) {
  dialog_system &d = *item.Owner;
  if (d.ActivateSound) d.PlaySound(d.ActivateSound);
  item.SetFocus();
  const int count = list.Count();
  if (list.Scrolls() && list.TrackLength > 0 && x >= list.BarX && x < list.BarX + list.BarWidth && y >= 10 &&
      y < 10 + list.TrackLength) {
    const int64_t top = (int64_t(count - list.VisibleRows + 1) * (y - 10) + 1) / list.TrackLength;
    list.Top = int32_t(std::clamp<int64_t>(top, 0, list.MaxTop()));
    if (list.Selected < list.Top || list.Selected > list.Top + list.VisibleRows - 1) {
      list.Selected = list.Top;
      item.Send(MSG_SelChange, list.Selected);
    }
    return;
  }
  const int lineHeight = list.Font ? list.Font->LineHeight : 0;
  if (lineHeight <= 0 || y < 10) return; // above the first row: nothing
  const int64_t row = int64_t(list.Top) + (y - 10) / lineHeight;
  if (row < count) {
    item.Send(MSG_SelChange, intptr_t(row));
    const uint32_t now = PlatformTimeMs();
    if (row == list.Selected && list.LastClick != 0 && now - list.LastClick <= MENU_DoubleClickMs)
      d.SendMessage(item.ParentID, MSG_KeyDown, SCAN_Enter, 0);
    list.Selected = int32_t(row);
    list.LastClick = now ? now : 1;
  } else if (list.Selected == -1 && count > 0) {
    list.Selected = 0;
  }
}

int Key(dialog_item &item, file_list &list, int key) {
  dialog_system &d = *item.Owner;
  const int count = list.Count();
  if (count == 0) return 1;
  if (key != SCAN_Home && key != SCAN_Up && key != SCAN_End && key != SCAN_Down) {
    d.SendMessage(item.ParentID, MSG_KeyDown, key, 0);
    return 1;
  }
  if (d.ActivateSound) d.PlaySound(d.ActivateSound);
  switch (key) {
  case SCAN_Home:
    list.Top = list.Selected = 0;
    break;
  case SCAN_Up:
    if (list.Selected <= 0) return 1;
    --list.Selected;
    if (list.Selected < list.Top) list.Top = list.Selected;
    break;
  case SCAN_End:
    list.Selected = count - 1;
    list.Top = list.MaxTop();
    break;
  case SCAN_Down:
    if (list.Selected >= count - 1) return 1;
    ++list.Selected;
    if (list.Selected > list.Top + list.VisibleRows - 1)
      list.Top = std::max(0, list.Selected - list.VisibleRows + 1);
    break;
  }
  list.Top = std::clamp(list.Top, 0, list.MaxTop());
  item.Send(MSG_SelChange, list.Selected);
  return 0;
}

// The list's body; every message it does not end goes to di_static's
// default handling.
int FileListBox(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  if (msg == MSG_Attach) {
    if (item->Owner) Attach(*item);
    return di_static::DefaultWorkFunction(item, msg, a, b);
  }
  if (msg == MSG_Detach) {
    item->State.reset();
    return di_static::DefaultWorkFunction(item, msg, a, b);
  }
  file_list *list = StateOf<file_list>(*item);
  if (!list || !list->Font || !item->Owner) return di_static::DefaultWorkFunction(item, msg, a, b);
  switch (msg) {
  case MSG_Refresh:
    Refresh(*item, *list);
    return 0;
  case MSG_Draw: {
    const int result = di_static::DefaultWorkFunction(item, msg, a, b);
    if (a) Draw(*item, *list, *reinterpret_cast<renderer *>(a));
    return result;
  }
  case MSG_LButtonUp:
    Click(*item, *list, int(a), int(b));
    return 0;
  case MSG_WheelUp:
    return item->Send(MSG_KeyDown, SCAN_Up);
  case MSG_WheelDown:
    return item->Send(MSG_KeyDown, SCAN_Down);
  case MSG_KeyDown:
    return Key(*item, *list, int(a));
  case MSG_KeyUp:
    item->Owner->SendMessage(item->ParentID, MSG_KeyUp, a, b);
    break;
  }
  return di_static::DefaultWorkFunction(item, msg, a, b);
}

} // namespace

// The selected entry's name goes into the dialog's edit field.
int SYS_FileList(dialog_item *item, int msg, intptr_t a, intptr_t b) {
  if (msg != MSG_SelChange) return FileListBox(item, msg, a, b);
  file_list *list = StateOf<file_list>(*item);
  if (list && item->Owner && a >= 0 && a < list->Count())
    if (auto *edit = dynamic_cast<di_edit *>(item->Owner->FindChild(item->ParentID, DLG_Edit, nullptr)))
      edit->SetText(list->Entries[std::size_t(a)].Name.c_str());
  return 1;
}
