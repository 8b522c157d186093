#pragma once
// Logging from anywhere: the line goes to the program's console when there
// is one and is dropped otherwise (tools and tests without a console). The
// levels are those of platform/log_levels.h.
#include "platform/log_levels.h"

class console;

void LogPrint(unsigned level, const char *format, ...) __attribute__((format(printf, 2, 3)));
void LogPrintW(unsigned level, const char16_t *format, ...);

// The console every line goes to (not owned): the application object sets
// its own once it is open and null before it closes it.
void SetLogConsole(console *target);
console *LogConsole();
