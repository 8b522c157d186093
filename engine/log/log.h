#pragma once
// Logging from anywhere: the line goes to the application's console when
// there is one and is dropped otherwise (tools and tests without a
// game_system). The levels are those of platform/log_levels.h.
#include "platform/log_levels.h"

void LogPrint(unsigned level, const char *format, ...) __attribute__((format(printf, 2, 3)));
void LogPrintW(unsigned level, const char16_t *format, ...);
