#pragma once
// Levels of the program's log lines, the same for the platform layer's lines
// and the engine's console. The console shows a line whose level lies within
// its range (config.ini's Console.MinLevel and Console.MaxLevel) and indents
// it by two blanks per level.
enum : unsigned {
  LOG_StartUp = 0,      // start-up and shutdown
  LOG_Error = 3,        // errors
  LOG_Report = 3,       // a report's headings and totals (the heap report)
  LOG_ReportDetail = 4, // a report's detail rows
  LOG_DefaultMax = 10,  // the highest level the console shows by default
};
