#pragma once
// The program's one window and its message queue. The engine gives the
// window a procedure, which receives every message the window dispatches.
// The loop that drives it reads like the classic one: Peek tells whether a
// message waits, Get waits for the next one and answers false once the quit
// message comes, Dispatch hands a message to the procedure.
//
// Backends: SDL (sdl_window.cpp) and headless (headless_window.h), picked
// by NewMainWindow from the instance.
#include "platform/instance.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

enum : int {
  WE_None = 0,
  WE_Activate,  // the application became active (Param 1) or inactive (Param 0)
  WE_Close,     // the user asked to close the window (close box, Alt+F4, window menu)
  WE_Destroy,   // the window has been destroyed
  WE_Terminate, // the process was asked to end (SIGTERM, SIGINT)
  WE_Other,     // anything else; Param is the backend's own event code
};

struct window_event {
  int Type = WE_None;
  intptr_t Param = 0;
};

using window_procedure = intptr_t (*)(const window_event &event);

struct window_desc {
  std::string Title;
  int ClientWidth = 0; // the drawable area, without frame and title bar
  int ClientHeight = 0;
  bool Windowed = true; // false: a frameless window for full-screen play
  window_procedure Procedure = nullptr;
};

class main_window {
public:
  virtual ~main_window() = default;

  // Creates and shows the window with the system cursor hidden, and gives it
  // the input focus. False when the system refuses; Error() tells why.
  virtual bool Create(const window_desc &desc) = 0;
  // Takes the window off the screen for good and sends WE_Destroy to the
  // procedure at once. Harmless when already destroyed. The backend keeps
  // what the display device may still be using until this object goes.
  virtual void Destroy() = 0;
  virtual bool Exists() const = 0;

  // True when a message waits; removes nothing.
  virtual bool Peek() = 0;
  // Waits for the next message. False: the quit message, the loop ends.
  virtual bool Get(window_event &event) = 0;
  // The next Get answers false, before any message still waiting.
  void PostQuit() { QuitPosted = true; }
  // Hands the message to the procedure; answers its result (0 without one).
  intptr_t Dispatch(const window_event &event) { return Desc.Procedure ? Desc.Procedure(event) : 0; }

  // The backend's own handle (SDL_Window *); null for headless.
  virtual void *NativeHandle() const { return nullptr; }

  const window_desc &Description() const { return Desc; }
  const std::string &Error() const { return Reason; }

protected:
  // The messages every backend answers before its own queue: the quit
  // message, then a termination request (delivered once).
  bool InternalPending() const;
  // 1: event holds WE_Terminate; -1: the quit message (taken); 0: neither.
  int TakeInternal(window_event &event);

  window_desc Desc;
  std::string Reason;
  bool QuitPosted = false;
  bool TerminateSent = false;
};

// A window of the backend the instance asks for (not yet created).
std::unique_ptr<main_window> NewMainWindow(const instance &inst);
std::unique_ptr<main_window> NewSdlWindow();
std::unique_ptr<main_window> NewHeadlessWindow();

} // namespace platform
