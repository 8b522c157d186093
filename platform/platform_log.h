#pragma once
// Log lines of the platform layer. The platform sits below the engine, so it
// cannot reach the console itself: the engine installs a sink at start-up
// that forwards each line to the console. Without a sink the lines are
// dropped, which keeps tests without a console quiet.
#include "platform/log_levels.h"

namespace platform {

using log_sink = void (*)(int level, const char *text);

// Installs the sink (null removes it). Not thread-safe against PlatformLog
// running at the same time: install it once, before the devices open.
void SetLogSink(log_sink sink);

// printf-style line at the given level (platform/log_levels.h).
void PlatformLog(int level, const char *format, ...) __attribute__((format(printf, 2, 3)));

} // namespace platform
