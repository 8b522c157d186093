/*
 * Turns one snapshot of a heap's statistics into console lines. The totals go out at one log level
 * and the per-region details at another, so the two parts can be told apart by level. Both parts
 * read the same filled structure, and the heap is not queried again between them.
 */
#include "engine/log/console.h"
#include "engine/log/log.h"
#include "engine/memory/memory_manager.h"

namespace {

// The format takes a long long, so callers widen or convert each figure first.
void Row(console &out, unsigned level, const char16_t *name, long long value) {
  out.PrintW(level, u"%s = %lli", name, value);
}

long long Value(std::size_t v) {
  return static_cast<long long>(v);
}

} // namespace

void PrintMemoryInfo(console &out, memory_manager &heap) {
  out.Clear();
  // Taken after the clear, so storage released by it is not counted as in use.
  memory_info info;
  heap.GetInfo(info);
  out.PrintW(LOG_Report, u"Memory Info:");
  out.PrintW(LOG_Report, u"-------------------");
  Row(out, LOG_Report, u"Global Blocks", Value(info.GlobalBlocks));
  Row(out, LOG_Report, u"Local Blocks", Value(info.LocalBlocks));
  Row(out, LOG_Report, u"Global Block Size", Value(info.GlobalBlockSize));
  Row(out, LOG_Report, u"Memory Align", Value(info.MemoryAlign));
  Row(out, LOG_Report, u"Total Used Memory", Value(info.TotalUsed));
  Row(out, LOG_Report, u"Free Memory", Value(info.Free));
  Row(out, LOG_Report, u"Allocated Memory", Value(info.Allocated));
  Row(out, LOG_Report, u"Service Memory", Value(info.Service));
  Row(out, LOG_Report, u"Servise Percent", Value(info.ServicePercent));
  out.PrintW(LOG_ReportDetail, u"Global Blocks Info");
  out.PrintW(LOG_ReportDetail, u"------------------------------");
  // With no regions, just the two headings above appear.
  for (const global_block_info &b : info.Blocks) {
    // Printed as a signed decimal, not in hexadecimal.
    Row(out, LOG_ReportDetail, u"Address", static_cast<long long>(b.Address));
    Row(out, LOG_ReportDetail, u"Size", Value(b.Size));
    Row(out, LOG_ReportDetail, u"Local Blocks", Value(b.LocalBlocks));
    Row(out, LOG_ReportDetail, u"Free Size", Value(b.FreeSize));
    out.PrintW(LOG_ReportDetail, u" ");
  }
}

void PrintMemoryInfo() {
  if (console *out = LogConsole()) PrintMemoryInfo(*out, TheMemory());
}
