/*
 * Forwards lines to the one console held in Target; while that is null they are dropped before any
 * formatting.
 */
#include "engine/log/log.h"

#include "engine/log/console.h"
#include "engine/text/utf16_format.h"

#include <cstdarg>

namespace {
console *Target = nullptr;
}

void SetLogConsole(console *target) {
  Target = target;
}

console *LogConsole() {
  return Target;
}

void LogPrint(unsigned level, const char *format, ...) {
  if (!Target) return;
  va_list ap;
  va_start(ap, format);
  Target->PrintV(level, format, ap);
  va_end(ap);
}

void LogPrintW(unsigned level, const char16_t *format, ...) {
  if (!Target) return;
  va_list ap;
  va_start(ap, format);
  std::u16string text = FormatUtf16V(format, ap, console::LOG_MaxFormatted);
  va_end(ap);
  // PrintText takes finished text, so a percent sign produced by the formatting is not interpreted
  // again.
  Target->PrintText(level, text.c_str());
}
