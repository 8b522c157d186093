/*
 * Forwards progress ranges to the installed indicator; each push needs its pop while the same
 * indicator stays installed.
 */
#include "graphics/load_progress.h"

namespace {
load_progress *Installed = nullptr;
}

load_progress *LoadProgress() {
  return Installed;
}

void SetLoadProgress(load_progress *progress) {
  Installed = progress;
}

void ProgressPushRange(float pct) {
  if (Installed) Installed->PushRange(pct);
}

void ProgressPopRange() {
  if (Installed) Installed->PopRange();
}
