#pragma once
// The front-end's bench with the script interface registered, a small font
// (id 1) and, for the tests that need no real shell, a bank of a few
// pictures.
#include <memory>
#include <string>

#include "frontend/script/script_interface.h"
#include "tests/dialogs/dialog_fixtures.h"
#include "tests/engine/log/log_capture.h"
#include "tests/frontend/frontend_fixture.h"

namespace script_fixture {

class script_bench : public frontend_fixture::bench {
public:
  static constexpr int BENCH_Font = 1;
  // Bank pictures of the test shell: 1 and 2 are 20 x 10, 3 is 16 x 16.
  static constexpr int BENCH_Pictures = 3;

  script_bench();
  // Installs a bank of BENCH_Pictures pictures in place of the game shell's
  // (ShellOf then finds no shell).
  void UseTestBank();
  // Runs the chunk: true when it ran without a script error.
  bool Run(const std::string &chunk) { return Script.RunString(chunk.c_str()) == 0; }
  // The value of a Lua expression that is a number (0, logged, for
  // anything else).
  int Number(const char *expression);

  log_capture Log;
};

} // namespace script_fixture
