/*
 * Plays a display in memory, with its failures on demand. Every surface registers itself in
 * Surfaces, through which LoseSurfaces and ChangeMode reach them all and Present finds a lost
 * primary. Most operations first count the call, then ask Scripted for a planned answer, and only
 * then look at the real state. A successful Present copies the picture into Frame, so what was
 * shown can still be read after the surface has changed or gone.
 */
#include "platform/headless_display.h"

#include <algorithm>
#include <cstring>

namespace platform {

// The display keeps plain pointers to its surfaces and does not own them. Whichever side is
// destroyed first unlinks itself from the other.
class headless_display::surface : public display_surface {
public:
  surface(headless_display *owner, int width, int height, bool primary)
      : Owner(owner), Primary(primary), Width(width), Height(height), Pitch(width * 2 + PAD_Bytes),
        Bytes(static_cast<std::size_t>(Pitch) * static_cast<std::size_t>(height), PAD_Value) {
    // The buffer starts out full of the guard value and only the visible pixels are zeroed, which
    // leaves the guard at the end of each row. A width of 640 gives 1280 bytes of pixels and a
    // pitch of 1304.
    for (int y = 0; y < Height; ++y)
      std::memset(Row(y), 0, static_cast<std::size_t>(Width) * 2);
    Owner->Surfaces.push_back(this);
  }
  ~surface() override {
    // Null when the display was destroyed first; there is no list left to leave.
    if (!Owner) return;
    auto &all = Owner->Surfaces;
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
  }

  // The order of the checks counts: a scripted answer leaves the surface as it was, and a lost
  // surface does not use up a busy answer. A second lock without an unlock fails.
  int Lock(surface_desc *desc) override {
    ++Owner->CallCount[HEADLESS_Lock];
    if (int code = Owner->Scripted(HEADLESS_Lock)) return code;
    if (Lost) return DISPLAY_SurfaceLost;
    if (Owner->Busy()) return DISPLAY_StillDrawing;
    if (Locked) return DISPLAY_Failed;
    Locked = true;
    desc->Pixels = Bytes.data();
    desc->Pitch = Pitch;
    desc->Width = Width;
    desc->Height = Height;
    return DISPLAY_Ok;
  }
  // Works on a lost surface too, so a lock held when the loss came can still be given back.
  int Unlock() override {
    ++Owner->CallCount[HEADLESS_Unlock];
    if (int code = Owner->Scripted(HEADLESS_Unlock)) return code;
    if (!Locked) return DISPLAY_Failed;
    Locked = false;
    return DISPLAY_Ok;
  }
  int GetDesc(surface_desc *desc) override {
    ++Owner->CallCount[HEADLESS_GetDesc];
    if (int code = Owner->Scripted(HEADLESS_GetDesc)) return code;
    if (Lost) return DISPLAY_SurfaceLost;
    desc->Pixels = nullptr;
    desc->Pitch = 0;
    desc->Width = Width;
    desc->Height = Height;
    return DISPLAY_Ok;
  }
  int Fill(uint16_t colour) override {
    ++Owner->CallCount[HEADLESS_Fill];
    if (int code = Owner->Scripted(HEADLESS_Fill)) return code;
    if (Lost) return DISPLAY_SurfaceLost;
    if (Owner->Busy()) return DISPLAY_StillDrawing;
    if (Locked) return DISPLAY_Failed;
    FillWith(colour);
    return DISPLAY_Ok;
  }
  int Restore() override {
    ++Owner->CallCount[HEADLESS_Restore];
    if (int code = Owner->Scripted(HEADLESS_Restore)) return code;
    // WrongMode is not cleared here, so a primary hit by ChangeMode keeps refusing until a new one
    // is made.
    if (WrongMode) return DISPLAY_WrongMode;
    Lost = false;
    return DISPLAY_Ok;
  }

  bool IsLost() override { return Lost; }

  uint8_t *Row(int y) { return Bytes.data() + static_cast<std::size_t>(y) * Pitch; }
  const uint8_t *Row(int y) const { return Bytes.data() + static_cast<std::size_t>(y) * Pitch; }
  void FillWith(uint16_t colour) {
    for (int y = 0; y < Height; ++y) {
      uint8_t *row = Row(y);
      for (int x = 0; x < Width; ++x)
        std::memcpy(row + x * 2, &colour, 2);
    }
  }
  // Finds writes past the end of a row, as made by code that takes the pitch for width x 2.
  bool PadIntact() const {
    for (int y = 0; y < Height; ++y) {
      const uint8_t *pad = Row(y) + Width * 2;
      for (int i = 0; i < PAD_Bytes; ++i)
        if (pad[i] != PAD_Value) return false;
    }
    return true;
  }

  headless_display *Owner;
  bool Primary;
  int Width, Height, Pitch;
  std::vector<uint8_t> Bytes;
  bool Locked = false;
  bool Lost = false;
  bool WrongMode = false;
};

headless_display::headless_display(bool use555) : Masks(use555 ? PIXELS_555 : PIXELS_565) {}

headless_display::~headless_display() {
  // Surfaces that outlive the display no longer report to it.
  for (surface *s : Surfaces)
    s->Owner = nullptr;
  Surfaces.clear();
}

// Uses up one planned answer. A planned code of 0 reads as nothing scripted, so the operation then
// goes on as usual.
int headless_display::Scripted(headless_op op) {
  if (FailLeft[op] == 0) return 0;
  --FailLeft[op];
  return FailCode[op];
}

// Each question uses up one busy answer: after StillDrawing(2) two operations are refused and the
// third goes through.
bool headless_display::Busy() {
  if (BusyLeft == 0) return false;
  --BusyLeft;
  return true;
}

// Replaces what was planned for this operation before; plans do not queue up.
void headless_display::FailNext(headless_op op, int code, int count) {
  FailCode[op] = code;
  FailLeft[op] = count;
}

int headless_display::SetCooperativeLevel(bool windowed) {
  ++CallCount[HEADLESS_SetCooperativeLevel];
  if (int code = Scripted(HEADLESS_SetCooperativeLevel)) return code;
  IsWindowed = windowed;
  if (windowed) IsFullScreen = false;
  return DISPLAY_Ok;
}

int headless_display::SetDisplayMode(int width, int height) {
  ++CallCount[HEADLESS_SetDisplayMode];
  if (int code = Scripted(HEADLESS_SetDisplayMode)) return code;
  if (width <= 0 || height <= 0) return DISPLAY_Failed;
  IsFullScreen = true;
  return DISPLAY_Ok;
}

void headless_display::RestoreDisplayMode() {
  IsWindowed = true;
  IsFullScreen = false;
}

// The old surface is destroyed before anything can fail, so out is null after every failure and
// the old primary has left Surfaces before the new one enters.
int headless_display::CreatePrimary(int width, int height, std::unique_ptr<display_surface> &out) {
  ++CallCount[HEADLESS_CreatePrimary];
  out.reset();
  if (int code = Scripted(HEADLESS_CreatePrimary)) return code;
  if (width <= 0 || height <= 0) return DISPLAY_Failed;
  out.reset(new surface(this, width, height, true));
  return DISPLAY_Ok;
}

int headless_display::CreateOffscreen(int width, int height, std::unique_ptr<display_surface> &out) {
  ++CallCount[HEADLESS_CreateOffscreen];
  out.reset();
  if (int code = Scripted(HEADLESS_CreateOffscreen)) return code;
  if (width <= 0 || height <= 0) return DISPLAY_Failed;
  out.reset(new surface(this, width, height, false));
  return DISPLAY_Ok;
}

int headless_display::GetPixelFormat(pixel_masks *masks) {
  ++CallCount[HEADLESS_GetPixelFormat];
  if (int code = Scripted(HEADLESS_GetPixelFormat)) return code;
  *masks = Masks;
  return DISPLAY_Ok;
}

int headless_display::Present(display_surface *picture) {
  ++CallCount[HEADLESS_Present];
  if (int code = Scripted(HEADLESS_Present)) return code;
  // The picture has to be a surface of this class, since the cast does not check it.
  auto *s = static_cast<surface *>(picture);
  if (!s) return DISPLAY_Failed;
  if (s->Lost) return DISPLAY_SurfaceLost;
  // A lost primary stops the frame even when the picture itself is a healthy memory surface.
  for (const surface *other : Surfaces)
    if (other->Primary && other->Lost) return DISPLAY_SurfaceLost;
  if (Busy()) return DISPLAY_StillDrawing;
  if (s->Locked) return DISPLAY_Failed;
  FrameWidth = s->Width;
  FrameHeight = s->Height;
  // Frame holds the pixels without the row padding, so pixel (x, y) is at y * FrameWidth + x.
  // Failed calls return earlier and leave the last frame in place.
  Frame.resize(static_cast<std::size_t>(FrameWidth) * FrameHeight);
  for (int y = 0; y < FrameHeight; ++y)
    std::memcpy(Frame.data() + static_cast<std::size_t>(y) * FrameWidth, s->Row(y),
                static_cast<std::size_t>(FrameWidth) * 2);
  ++Presents;
  return DISPLAY_Ok;
}

void headless_display::LoseSurfaces() {
  for (surface *s : Surfaces) {
    s->Lost = true;
    // Overwriting the pixels makes code that relies on old contents after a restore show up. The
    // row guards stay untouched.
    s->FillWith(LOST_Colour);
  }
}

void headless_display::ChangeMode() {
  for (surface *s : Surfaces) {
    s->Lost = true;
    // Only a primary refuses its restore, which sends the caller down the path of making all
    // surfaces anew.
    s->WrongMode = s->Primary;
    s->FillWith(LOST_Colour);
  }
}

// Looks at living surfaces only, so it has to be asked before the surfaces in question are
// destroyed.
bool headless_display::PaddingIntact() const {
  for (const surface *s : Surfaces)
    if (!s->PadIntact()) return false;
  return true;
}

} // namespace platform
