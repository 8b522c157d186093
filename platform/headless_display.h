#pragma once
// A display without a window, for tests and tools: surfaces live in memory
// with rows wider than the picture (code that takes the pitch for width x 2
// breaks on it), the pixel format is chosen at construction, the events of
// a real display (lost surfaces, a busy device, a mode changed under the
// program, plain failures) are scripted, and what was presented last can be
// read back.
#include "platform/display.h"

#include <cstddef>
#include <vector>

namespace platform {

enum headless_op : int {
  HEADLESS_Lock,
  HEADLESS_Unlock,
  HEADLESS_GetDesc,
  HEADLESS_Fill,
  HEADLESS_Restore,
  HEADLESS_Present,
  HEADLESS_CreatePrimary,
  HEADLESS_CreateOffscreen,
  HEADLESS_SetCooperativeLevel,
  HEADLESS_SetDisplayMode,
  HEADLESS_GetPixelFormat,
  HEADLESS_OpCount
};

class headless_display : public display {
public:
  // Bytes every row carries beyond width x 2; they hold a guard pattern.
  static constexpr int PAD_Bytes = 24;
  static constexpr uint8_t PAD_Value = 0xA5;
  // What a lost surface holds afterwards.
  static constexpr uint16_t LOST_Colour = 0xDEAD;

  explicit headless_display(bool use555 = false);
  ~headless_display() override;

  int SetCooperativeLevel(bool windowed) override;
  int SetDisplayMode(int width, int height) override;
  void RestoreDisplayMode() override;
  int CreatePrimary(int width, int height, std::unique_ptr<display_surface> &out) override;
  int CreateOffscreen(int width, int height, std::unique_ptr<display_surface> &out) override;
  int GetPixelFormat(pixel_masks *masks) override;
  int Present(display_surface *picture) override;

  // Scripted events.
  // The device was reset: every surface is lost and its contents are gone.
  void LoseSurfaces();
  // The mode was changed under the program: every surface is lost, and
  // restoring a primary answers DISPLAY_WrongMode (memory surfaces restore);
  // surfaces made afterwards are fine.
  void ChangeMode();
  // The next n surface operations (lock, fill, present) answer still-drawing.
  void StillDrawing(int n) { BusyLeft = n; }
  // The next call of the operation answers the code (repeatable: count).
  void FailNext(headless_op op, int code, int count = 1);

  // Read back.
  const std::vector<uint16_t> &Presented() const { return Frame; }
  int PresentedWidth() const { return FrameWidth; }
  int PresentedHeight() const { return FrameHeight; }
  int PresentCount() const { return Presents; }
  int Calls(headless_op op) const { return CallCount[op]; }
  bool Windowed() const { return IsWindowed; }
  bool FullScreen() const { return IsFullScreen; }
  std::size_t LiveSurfaces() const { return Surfaces.size(); }
  // True while no row of any surface was written beyond its width.
  bool PaddingIntact() const;

private:
  class surface;
  friend class surface;
  // The scripted answer for an operation (0 when nothing is scripted).
  int Scripted(headless_op op);
  bool Busy();

  pixel_masks Masks;
  bool IsWindowed = true;
  bool IsFullScreen = false;
  int BusyLeft = 0;
  int FailCode[HEADLESS_OpCount] = {};
  int FailLeft[HEADLESS_OpCount] = {};
  int CallCount[HEADLESS_OpCount] = {};
  std::vector<surface *> Surfaces;
  std::vector<uint16_t> Frame;
  int FrameWidth = 0;
  int FrameHeight = 0;
  int Presents = 0;
};

} // namespace platform
