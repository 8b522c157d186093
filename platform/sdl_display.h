#pragma once
// The display on SDL2: surfaces are memory in the 16-bit format, a
// streaming texture of that format shows them. Windowed, the picture fills
// the window's client area; full screen, the window covers the desktop and
// the picture is scaled to fit with black bars, and mouse positions are
// mapped back (display::WindowToPicture). A reset of SDL's rendering device
// makes the surfaces lost until restored (the texture is made anew); a move
// of the window to another screen counts as a changed mode. Whatever depth
// the desktop has, SDL converts the texture, so colours stay right.
#include "platform/display.h"

#include <memory>

struct SDL_Window;

namespace platform {

// The window stays owned by the caller and must outlive the display.
// Null when window is null.
std::unique_ptr<display> CreateSdlDisplay(SDL_Window *window, bool use555 = false);

} // namespace platform
