#include "tests/frontend/script/script_fixture.h"

namespace script_fixture {

script_bench::script_bench() {
  UseScriptInterface();
  font f = dialog_fixtures::PixelFont(dialog_fixtures::Rgb(255, 255, 255));
  f.ID = BENCH_Font;
  Fonts.PushBack(f);
}

void script_bench::UseTestBank() {
  auto bank = std::make_unique<dialog_fixtures::test_shell>();
  auto solid = [](int, int) { return dialog_fixtures::Rgb(200, 100, 50); };
  bank->Add(dialog_fixtures::Picture(20, 10, solid));
  bank->Add(dialog_fixtures::Picture(20, 10, solid));
  bank->Add(dialog_fixtures::Picture(16, 16, solid));
  Dialogs.SetShell(std::move(bank));
}

int script_bench::Number(const char *expression) {
  std::string chunk = std::string("function script_bench_number() return ") + expression + " end";
  if (!Run(chunk)) return 0;
  return Script.CallFunction("script_bench_number", 0, 0, 0, 0);
}

} // namespace script_fixture
