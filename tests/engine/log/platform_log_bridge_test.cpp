#include "engine/log/platform_log_bridge.h"

#include "engine/log/console.h"
#include "engine/log/log.h"
#include "platform/platform_log.h"

#include <gtest/gtest.h>

namespace {

TEST(PlatformLogBridge, PlatformLinesReachTheConsoleAsText) {
  console log(false);
  console *before = LogConsole();
  SetLogConsole(&log);
  ConnectPlatformLog();
  // A % in the text is not read as a format a second time.
  platform::PlatformLog(LOG_Error, "sound: cannot open \"%s\"", "a%s.wav");
  platform::SetLogSink(nullptr);
  platform::PlatformLog(LOG_Error, "dropped without a sink");
  SetLogConsole(before);

  ASSERT_EQ(log.GetLines().Size(), 1u);
  std::u16string line(log.GetLines()[0].get());
  EXPECT_NE(line.find(u"sound: cannot open \"a%s.wav\""), std::u16string::npos);
}

} // namespace
