#pragma once
// The console reporter that also keeps each benchmark's best time per
// iteration for a program's ratio lines (with --benchmark_repetitions the
// best of the repetitions, which is the one least disturbed by other work on
// the machine).
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class ratio_reporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> Times;
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      std::string name = r.run_name.function_name; // without the repetition suffix
      double t = r.GetAdjustedRealTime();
      auto it = Times.find(name);
      if (it == Times.end() || t < it->second) Times[name] = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};
