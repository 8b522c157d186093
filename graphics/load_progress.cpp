#include "graphics/load_progress.h"

namespace {
load_progress Installed;
}

void SetLoadProgress(const load_progress &progress) {
  Installed = progress;
}

void ProgressPushRange(float pct) {
  if (Installed.PushRange) Installed.PushRange(pct);
}

void ProgressPopRange() {
  if (Installed.PopRange) Installed.PopRange();
}
