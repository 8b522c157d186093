/*
 * Passes platform log lines to LogPrint as "%s" arguments, so percent signs stay literal.
 */
#include "engine/log/platform_log_bridge.h"

#include "engine/log/log.h"
#include "platform/platform_log.h"

namespace {
void ToConsole(int level, const char *text) {
  LogPrint(unsigned(level), "%s", text);
}
} // namespace

void ConnectPlatformLog() {
  platform::SetLogSink(ToConsole);
}
