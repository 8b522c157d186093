#include "engine/log/log.h"

#include "engine/game_system.h"
#include "engine/log/console.h"
#include "engine/text/utf16_format.h"

#include <cstdarg>

void LogPrint(unsigned level, const char *format, ...) {
  if (!TheSystem || !TheSystem->Console) return;
  va_list ap;
  va_start(ap, format);
  TheSystem->Console->PrintV(level, format, ap);
  va_end(ap);
}

void LogPrintW(unsigned level, const char16_t *format, ...) {
  if (!TheSystem || !TheSystem->Console) return;
  va_list ap;
  va_start(ap, format);
  std::u16string text = FormatUtf16V(format, ap, console::LOG_MaxFormatted);
  va_end(ap);
  TheSystem->Console->PrintText(level, text.c_str());
}
