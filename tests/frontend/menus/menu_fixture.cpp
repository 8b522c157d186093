#include "tests/frontend/menus/menu_fixture.h"

#include <filesystem>

#include "dialogs/dialog_system.h"
#include "frontend/shell/game_shell.h"
#include "tests/testing/image_writers.h"
#include "tests/testing/temp_dir.h"

namespace menu_fixture {

menu_bench::menu_bench(const std::string &script) {
  // The shell again, now with a window for the exits to close.
  Shell.reset();
  Shell = std::make_unique<game_shell>(shell_services{Dialogs, Script, Video, Audio, Fonts, Texts, Config,
                                                      Progress, Input, Timers, Dir.Path(), &MainWindow});
  AddMenuWorkFunctions(Dialogs.WorkFunctions);
  AddShellWorkFunctions(Dialogs.WorkFunctions);
  Dialogs.SetNormalFont(BENCH_Font);
  MainWindow.Create(platform::window_desc{});
  Images.Chosen = &ImageFiles;
  struct picture {
    const char *Name;
    int W, H;
  } pictures[] = {{"None", 4, 4}, // index 0 is no picture
                  {"WindowTemplate", 30, 30},
                  {"ButtonATemplate", 30, 30},
                  {"ButtonPTemplate", 30, 30},
                  {"ScrollBar", 24, 24},
                  {"ScrollMarker", 16, 16},
                  {"Button", 40, 20},
                  {"Panel", 100, 60}};
  std::string source = "BANK = {}\n"
                       "function Ext_Name2Spr(name) return BANK[name] or 0 end\n"
                       "function Shell_Init()\n"
                       "  local shell = GetShell()\n";
  for (const picture &p : pictures) {
    image_fixtures::rgba_image img;
    img.W = p.W;
    img.H = p.H;
    img.Px.assign(std::size_t(p.W) * p.H * 4, 200);
    const std::string file = std::string("pics/") + p.Name + ".tga";
    WriteFile(file, image_fixtures::WriteTga(img, 24, false, true));
    source += std::string("  BANK.") + p.Name + " = shell:AddSprite('" + File(file) + "', 0)\n";
  }
  source += "  shell:LoadSprites()\n"
            "  if Menu then Menu() end\n"
            "end\n";
  WriteScript(source + script);
  Shell->Init();
}

menu_bench::~menu_bench() {
  Images.Chosen = nullptr;
}

namespace {
int HandleOf(dialog_system &d, const char *function) {
  return function ? d.WorkFunctions.HandleOf(function) : 0;
}
} // namespace

dialog_item *menu_bench::Window(int id, const char *function, bool shown) {
  dialog_item *w = Dialogs.CreateItem(id, 0, 0, 0, shown ? BENCH_Shown : 0);
  if (w && function) w->SetWorkFunctionByHandle(HandleOf(Dialogs, function));
  if (w && shown) Dialogs.ActivateDialog(id, true);
  return w;
}

di_ext_button *menu_bench::Button(int id, int parentID, int x, int y, const char *function) {
  Pictures.push_back(
      dialog_fixtures::Picture(40, 20, [](int, int) { return dialog_fixtures::Rgb(90, 90, 200); }));
  bool shown = Dialogs.IsDialogActive(parentID);
  di_ext_button *b = Dialogs.CreateExtButtonFromSprites(id, parentID, x, y, shown ? BENCH_Shown : 0,
                                                        Pictures.back().get(), nullptr, nullptr);
  if (b) {
    b->SetCaption(Fonts.Find(BENCH_Font), u"", 0, 0);
    b->CaptionFont = Fonts.Find(BENCH_Font);
    if (function) b->SetWorkFunctionByHandle(HandleOf(Dialogs, function));
  }
  return b;
}

di_edit *menu_bench::Edit(int id, int parentID, const std::u16string &text) {
  bool shown = Dialogs.IsDialogActive(parentID);
  di_edit *e = Dialogs.CreateEdit(id, parentID, 300, 10, 200, 10, shown ? BENCH_Shown : 0, BENCH_Font, 300);
  if (e) e->SetText(text.c_str());
  return e;
}

di_static *menu_bench::Control(int id, int parentID, int x, int y, int w, int h, const char *function) {
  Pictures.push_back(
      dialog_fixtures::Picture(w, h, [](int, int) { return dialog_fixtures::Rgb(40, 40, 40); }));
  bool shown = Dialogs.IsDialogActive(parentID);
  di_static *s =
      Dialogs.CreateStaticFromSprite(id, parentID, x, y, shown ? BENCH_Shown : 0, Pictures.back().get());
  if (s) {
    s->W = w;
    s->H = h;
    if (function) s->SetWorkFunctionByHandle(HandleOf(Dialogs, function));
  }
  return s;
}

void menu_bench::Click(int x, int y) {
  Mouse(x, y);
  Frames(1);
  Button(0, KEY_Pressed);
  Frames(1);
  Button(0, KEY_Released);
  Frames(1);
}

void menu_bench::WriteSave(const std::string &name, const std::string &bytes) {
  WriteFile("save/" + name, bytes);
}

bool menu_bench::SaveExists(const std::string &name) const {
  return std::filesystem::exists(File("save/" + name));
}

} // namespace menu_fixture
