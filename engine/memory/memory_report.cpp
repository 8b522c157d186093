#include "engine/game_system.h"
#include "engine/log/console.h"
#include "engine/memory/memory_manager.h"

namespace {

void Row(console &out, unsigned level, const char16_t *name, long long value) {
  out.PrintW(level, u"%s = %lli", name, value);
}

long long Value(std::size_t v) {
  return static_cast<long long>(v);
}

} // namespace

void PrintMemoryInfo(console &out, memory_manager &heap) {
  out.Clear();
  memory_info info;
  heap.GetInfo(info);
  out.PrintW(3, u"Memory Info:");
  out.PrintW(3, u"-------------------");
  Row(out, 3, u"Global Blocks", Value(info.GlobalBlocks));
  Row(out, 3, u"Local Blocks", Value(info.LocalBlocks));
  Row(out, 3, u"Global Block Size", Value(info.GlobalBlockSize));
  Row(out, 3, u"Memory Align", Value(info.MemoryAlign));
  Row(out, 3, u"Total Used Memory", Value(info.TotalUsed));
  Row(out, 3, u"Free Memory", Value(info.Free));
  Row(out, 3, u"Allocated Memory", Value(info.Allocated));
  Row(out, 3, u"Service Memory", Value(info.Service));
  Row(out, 3, u"Servise Percent", Value(info.ServicePercent));
  out.PrintW(4, u"Global Blocks Info");
  out.PrintW(4, u"------------------------------");
  for (const global_block_info &b : info.Blocks) {
    Row(out, 4, u"Address", static_cast<long long>(b.Address));
    Row(out, 4, u"Size", Value(b.Size));
    Row(out, 4, u"Local Blocks", Value(b.LocalBlocks));
    Row(out, 4, u"Free Size", Value(b.FreeSize));
    out.PrintW(4, u" ");
  }
}

void PrintMemoryInfo() {
  if (TheSystem && TheSystem->Console) PrintMemoryInfo(*TheSystem->Console, TheMemory());
}
