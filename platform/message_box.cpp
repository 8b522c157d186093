/*
 * Sends a message to the innermost capture if there is one, otherwise to an SDL box, and to stderr
 * when that fails.
 */
#include "platform/message_box.h"

#include <SDL.h>
#include <cstdio>

namespace platform {

namespace {
message_box_capture *ActiveCapture = nullptr;
}

// Captures nest, so they must be destroyed in reverse order of creation.
message_box_capture::message_box_capture() : Previous(ActiveCapture) {
  ActiveCapture = this;
}
message_box_capture::~message_box_capture() {
  ActiveCapture = Previous;
}

void SystemMessageBox(const char *text, const char *caption) {
  const char *t = text ? text : "";
  const char *c = caption ? caption : "";
  if (ActiveCapture) {
    ActiveCapture->Boxes.push_back({t, c});
    return;
  }
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, c, t, nullptr) == 0) return;
  std::fprintf(stderr, "%s: %s\n", c, t);
}

} // namespace platform
