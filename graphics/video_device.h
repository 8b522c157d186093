#pragma once
// The program's display: a 16-bit picture in a window or full screen. The
// device reports the pixel layout every sprite uses (5-6-5 or 5-5-5), owns
// the dirty-tile renderer and the effect cache, presents each frame, counts
// frames per second, survives lost surfaces and mode changes, and writes
// screenshots. Other code reads Width, Height, Bits, the masks, Renderer,
// Cache and Fps directly.
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/graphics_services.h"
#include "platform/display.h"

class renderer;
class effect_cache;

class video_device {
public:
  // The display is the platform's (platform::NewMainDisplay picks it); the
  // device owns it. Without one nothing is shown. The services are what the
  // graphics use from above (graphics_services.h): the effect cache applies
  // effects with their textures, and whoever loads sprites or fonts for the
  // screen hands them Graphics.
  video_device(std::unique_ptr<platform::display> display, bool windowed, int width, int height,
               const graphics_services &uses = {});
  ~video_device();
  video_device(const video_device &) = delete;
  video_device &operator=(const video_device &) = delete;

  int CreateDirectDraw();
  int SetCooperativeLevel();
  int SetMode(int width, int height);
  void ReleaseSurfaces();
  void ReleaseDirectDraw();

  int RestorePrimary();
  int RestoreSurface(platform::display_surface *surface);
  // Lock, unlock and describe with the recovery: a lost surface is
  // restored and the call repeated, a busy one is waited for. A surface that
  // the recovery had to replace is not touched again: the answer is then
  // DISPLAY_WrongMode and the caller takes the new surface next time.
  int LockSurface(platform::display_surface *surface, platform::surface_desc *desc);
  int UnlockSurface(platform::display_surface *surface);
  int GetSurfaceDesc(platform::display_surface *surface, platform::surface_desc *desc);

  void ClearPrimary();
  void ClearBack();
  // True when the frame reached the screen.
  bool Present();
  // Clears both surfaces and makes the renderer redraw everything.
  void Invalidate();

  // The surface frames are composed on: the back surface when windowed,
  // else the primary; null while there is none.
  platform::display_surface *RenderTarget() const { return Windowed ? Back.get() : Primary.get(); }

  // RES_Ok, or RES_Fail when the file cannot be written or the surface not
  // read.
  int WriteScreenshot(platform::display_surface *surface);
  // The same into the given directory.
  int WriteScreenshotIn(platform::display_surface *surface, const std::string &directory);
  // Into the directory (the current one when empty), from the surface that
  // holds the last frame.
  int SaveScreenshot(const std::string &directory);

  // Window position (mouse) to screen position.
  void WindowToScreen(int wx, int wy, int *sx, int *sy) const;

  const graphics_services Graphics;
  std::unique_ptr<platform::display> Display;
  std::unique_ptr<platform::display_surface> Primary;
  std::unique_ptr<platform::display_surface> Back;
  int32_t Width = 0;
  int32_t Height = 0;
  bool Windowed;
  uint32_t RMask = 0, GMask = 0, BMask = 0;
  uint8_t Bits = 16;
  std::unique_ptr<renderer> Renderer;
  std::unique_ptr<effect_cache> Cache;
  uint32_t FpsStart = 0;
  int32_t FpsFrames = 0;
  int32_t Fps = 0;

  // Counts the sets of surfaces made: a surface held across a call is gone
  // when the count moved during it.
  unsigned Generation() const { return SurfaceGeneration; }

private:
  unsigned SurfaceGeneration = 0;
  void DirtyAll();
};
