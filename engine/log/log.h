#pragma once
// Logging from anywhere: the line goes to the program's console when there
// is one and is dropped otherwise (tools and tests without a console).
// Levels: 0 start-up and shutdown, 3 errors and report headings, 4 report
// rows.
class console;

void LogPrint(unsigned level, const char *format, ...) __attribute__((format(printf, 2, 3)));
void LogPrintW(unsigned level, const char16_t *format, ...);

// The console every line goes to (not owned): the application object sets
// its own once it is open and null before it closes it.
void SetLogConsole(console *target);
console *LogConsole();
