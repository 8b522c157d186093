// What the readers reach for beyond themselves, for the fuzzers and the seed
// writer, which run them on their own: no clips, and log lines that go
// nowhere (there is no console).
#include "engine/log/log.h"
#include "platform/video_clip.h"

std::unique_ptr<platform::video_clip> platform::video_clip::Open(const char *) {
  return nullptr;
}
void LogPrint(unsigned, const char *, ...) {}
void LogPrintW(unsigned, const char16_t *, ...) {}
