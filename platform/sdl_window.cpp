// The main window on SDL2.
#include "platform/main_window.h"

#include <SDL.h>

namespace platform {

namespace {

// How long one wait for an event may block before the termination flag is
// looked at again. A signal normally cuts the wait short anyway.
constexpr int WINDOW_WaitSliceMs = 100;

constexpr const char *WINDOW_Class = "QZ_GAME_WIN_CLASS";

class sdl_window : public main_window {
public:
  ~sdl_window() override {
    if (Window) SDL_DestroyWindow(Window);
    if (VideoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool Create(const window_desc &desc) override {
    if (Window) {
      Reason = "the window exists already";
      return false;
    }
    // The program answers SIGTERM and SIGINT itself (platform/termination.h);
    // SDL's own handlers would turn them into a quit event the window ignores.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window class the desktop knows the program's window by; SDL reads
    // it from the environment.
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", WINDOW_Class, 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", WINDOW_Class, 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      Reason = std::string("no display: ") + SDL_GetError();
      return false;
    }
    VideoStarted = true;
    // SDL falls back to a driver that shows nothing when there is no
    // display; a program nobody can see would run for ever. Such a driver is
    // used only when asked for by name (SDL_VIDEODRIVER=offscreen).
    const char *driver = SDL_GetCurrentVideoDriver();
    std::string name = driver ? driver : "";
    if ((name == "offscreen" || name == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
      Reason = "no display (DISPLAY or WAYLAND_DISPLAY is not set or cannot be opened)";
      return false;
    }
    Uint32 flags = SDL_WINDOW_SHOWN | (desc.Windowed ? 0u : Uint32(SDL_WINDOW_BORDERLESS));
    // SDL sizes the client area: the frame comes on top of it. The window is
    // made for OpenGL where it can be: an OpenGL renderer would otherwise
    // replace it with a new one, and the player would see the first window
    // open, vanish and open again.
    Window = SDL_CreateWindow(desc.Title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                              desc.ClientWidth, desc.ClientHeight, flags | SDL_WINDOW_OPENGL);
    if (!Window)
      Window = SDL_CreateWindow(desc.Title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                desc.ClientWidth, desc.ClientHeight, flags);
    if (!Window) {
      Reason = std::string("cannot create the window: ") + SDL_GetError();
      return false;
    }
    Desc = desc;
    Alive = true;
    // The game draws its own cursor.
    SDL_ShowCursor(SDL_DISABLE);
    SDL_RaiseWindow(Window);
    return true;
  }

  void Destroy() override {
    if (!Alive) return;
    Alive = false;
    // Off the screen now; the SDL window itself stays until this object goes,
    // because the display device may still hold a renderer for it.
    SDL_HideWindow(Window);
    Dispatch({WE_Destroy, 0});
  }

  bool Exists() const override { return Alive; }

  bool Peek() override {
    if (InternalPending()) return true;
    if (!VideoStarted) return false;
    SDL_PumpEvents();
    return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
  }

  bool Get(window_event &event) override {
    for (;;) {
      int internal = TakeInternal(event);
      if (internal != 0) return internal > 0;
      if (!VideoStarted) {
        // Nothing can ever arrive; wait for a signal only.
        SDL_Delay(WINDOW_WaitSliceMs);
        continue;
      }
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, WINDOW_WaitSliceMs)) {
        Translate(e, event);
        return true;
      }
    }
  }

  void *NativeHandle() const override { return Window; }

private:
  void Translate(const SDL_Event &e, window_event &event) {
    event = {WE_Other, intptr_t(e.type)};
    switch (e.type) {
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        event = {WE_Activate, 1};
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        event = {WE_Activate, 0};
        break;
      case SDL_WINDOWEVENT_CLOSE:
        event = {WE_Close, 0};
        break;
      default:
        break;
      }
      break;
    case SDL_QUIT:
      // SDL's answer to closing the last window: a request, like the close box.
      event = {WE_Close, 0};
      break;
    default:
      break;
    }
  }

  SDL_Window *Window = nullptr;
  bool VideoStarted = false;
  bool Alive = false;
};

} // namespace

std::unique_ptr<main_window> NewSdlWindow() {
  return std::make_unique<sdl_window>();
}

} // namespace platform
