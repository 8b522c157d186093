/*
 * Formats each line into a 1024-byte stack buffer, cutting longer text, and passes it to the sink,
 * which is loaded once per call.
 */
#include "platform/platform_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace platform {

namespace {
std::atomic<log_sink> Sink{nullptr};
}

void SetLogSink(log_sink sink) {
  Sink.store(sink);
}

void PlatformLog(int level, const char *format, ...) {
  log_sink sink = Sink.load();
  if (!sink) return;
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  sink(level, text);
}

} // namespace platform
