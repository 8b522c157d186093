#pragma once
// Logging from anywhere: the line goes to the application's console when
// there is one and is dropped otherwise (tools and tests without a
// game_system). Levels: 0 start-up and shutdown, 3 errors and report
// headings, 4 report rows.
void LogPrint(unsigned level, const char *format, ...) __attribute__((format(printf, 2, 3)));
void LogPrintW(unsigned level, const char16_t *format, ...);
