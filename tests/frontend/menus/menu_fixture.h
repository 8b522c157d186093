#pragma once
// The menus' bench: the script interface, the menus' and the shell's work
// functions, the game shell made and started, and makers of the menus'
// items (windows, buttons with a solid picture of their own, edit fields,
// controls) so a test builds a dialog in a few lines and drives it with
// scripted mouse and keys.
#include <memory>
#include <string>
#include <vector>

#include "dialogs/di_button.h"
#include "dialogs/di_text.h"
#include "frontend/menus/menu_controls.h"
#include "frontend/menus/menu_work_functions.h"
#include "graphics/images/image_loader.h"
#include "platform/headless_window.h"
#include "tests/frontend/script/script_fixture.h"

namespace menu_fixture {

class menu_bench : public script_fixture::script_bench {
public:
  static constexpr unsigned BENCH_Shown = IF_Enabled | IF_Visible;

  // script: Lua source added to the interface script. The bench's script
  // fills the shell's bank from pictures it wrote (BANK names them:
  // WindowTemplate, ButtonATemplate, ButtonPTemplate, ScrollBar,
  // ScrollMarker, Button, Panel; Ext_Name2Spr answers BANK[name]), then
  // calls Menu() when the script defines it.
  explicit menu_bench(const std::string &script = "");
  ~menu_bench();

  // A window (dialog) with the named work function; shown (its dialog
  // active) when shown is set.
  dialog_item *Window(int id, const char *function, bool shown = true);
  // A 40 x 20 button of the dialog at (x, y) with the named function.
  di_ext_button *Button(int id, int parentID, int x, int y, const char *function);
  // An edit field of the dialog holding the text.
  di_edit *Edit(int id, int parentID, const std::u16string &text);
  // A static control of the dialog with the named function, w x h at (x, y).
  di_static *Control(int id, int parentID, int x, int y, int w, int h, const char *function);

  using frontend_fixture::bench::Button;
  // A click (press in one frame, release in the next) at the screen point.
  void Click(int x, int y);
  // The centre of an item.
  void ClickOn(const dialog_item &item) { Click(item.X + item.W / 2, item.Y + item.H / 2); }
  // Writes <folder>/save/<name> (the folder made when missing).
  void WriteSave(const std::string &name, const std::string &bytes = "save");
  bool SaveExists(const std::string &name) const;

  platform::headless_window MainWindow;
  // The sprites build their pixels from the image files.
  image_file_loader ImageFiles;

private:
  std::vector<std::unique_ptr<sprite>> Pictures;
};

} // namespace menu_fixture
