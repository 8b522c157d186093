#pragma once
// Routes LogPrint into a console of its own for the life of the object, so a
// test can see what was logged.
#include "engine/log/console.h"
#include "engine/log/log.h"
#include "engine/text/codepage.h"

#include <string>

class log_capture {
public:
  log_capture() : Saved(LogConsole()) { SetLogConsole(&Console); }
  ~log_capture() { SetLogConsole(Saved); }
  log_capture(const log_capture &) = delete;
  log_capture &operator=(const log_capture &) = delete;

  // True when a kept line contains every one of the given pieces.
  bool Logged(std::initializer_list<const char *> pieces) const {
    for (const std::unique_ptr<char16_t[]> &line : Console.GetLines()) {
      std::string text = Utf16ToCodePage(line.get());
      bool all = true;
      for (const char *piece : pieces)
        all = all && text.find(piece) != std::string::npos;
      if (all) return true;
    }
    return false;
  }
  std::size_t Count() const { return Console.GetLines().Size(); }

private:
  console *Saved;
  console Console{false};
};
