#pragma once
// The display of the platform layer: a 16-bit picture shown in the main
// window, either in a window of the picture's size or full screen. The video
// device composes every frame in memory surfaces of the display's pixel
// format (5-6-5 or 5-5-5) and asks the display to show one of them.
//
// Surfaces can be lost (the graphics device was reset: contents and the
// resources behind them are gone until Restore), can be still busy (the
// caller repeats the call), and the mode can be changed under the program
// (Restore then answers DISPLAY_WrongMode and the caller has to release
// every surface and set the mode again).
#include <cstdint>
#include <memory>

namespace platform {

enum : int {
  DISPLAY_Ok = 0,
  DISPLAY_SurfaceLost = 1,
  DISPLAY_StillDrawing = 2,
  DISPLAY_WrongMode = 3,
  DISPLAY_Failed = 4,
};

// Bit masks of red, green and blue in a 16-bit colour word.
struct pixel_masks {
  uint32_t Red = 0;
  uint32_t Green = 0;
  uint32_t Blue = 0;
};

inline constexpr pixel_masks PIXELS_565{0xF800, 0x07E0, 0x001F};
inline constexpr pixel_masks PIXELS_555{0x7C00, 0x03E0, 0x001F};

// What a lock hands out: the pixel (0, 0), the bytes from one row to the
// next (at least Width x 2, often more), and the size in pixels.
struct surface_desc {
  void *Pixels = nullptr;
  int Pitch = 0;
  int Width = 0;
  int Height = 0;
};

class display_surface {
public:
  virtual ~display_surface() = default;
  // Pixels stay valid until Unlock.
  virtual int Lock(surface_desc *desc) = 0;
  virtual int Unlock() = 0;
  // Size only (Pixels null, Pitch 0).
  virtual int GetDesc(surface_desc *desc) = 0;
  // Every pixel set to the colour word.
  virtual int Fill(uint16_t colour) = 0;
  // Brings a lost surface back (its contents are undefined afterwards).
  virtual int Restore() = 0;
  virtual bool IsLost() = 0;
};

class display {
public:
  virtual ~display() = default;
  // Windowed: the picture is shown in the window; full screen: the window
  // covers the desktop and the picture is scaled to fit it.
  virtual int SetCooperativeLevel(bool windowed) = 0;
  // The size of the picture in full screen.
  virtual int SetDisplayMode(int width, int height) = 0;
  // Back to the desktop (leaves full screen); the surfaces are released
  // by their owner afterwards.
  virtual void RestoreDisplayMode() = 0;
  // The surface the window shows, width x height pixels, into out (null on
  // failure).
  virtual int CreatePrimary(int width, int height, std::unique_ptr<display_surface> &out) = 0;
  // A memory surface of the same pixel format.
  virtual int CreateOffscreen(int width, int height, std::unique_ptr<display_surface> &out) = 0;
  virtual int GetPixelFormat(pixel_masks *masks) = 0;
  // Shows the picture of the surface (the primary or one of its size) in
  // the window. DISPLAY_SurfaceLost when the picture or the primary is lost.
  virtual int Present(display_surface *picture) = 0;
  // A window position (mouse) in picture coordinates; in full screen the
  // picture is scaled and centred, so positions are mapped back.
  virtual void WindowToPicture(int wx, int wy, int *px, int *py) const {
    *px = wx;
    *py = wy;
  }
};

// The mapping of the display that is shown now, for the input system:
// window positions to picture positions (identity while no display is set).
void DisplayWindowToPicture(int wx, int wy, int *px, int *py);
// The display whose mapping DisplayWindowToPicture uses (null: identity).
void SetMouseMappingDisplay(const display *shown);

} // namespace platform
