/*
 * Keeps 16-bit pictures in ordinary memory and shows one by copying it into a streaming texture,
 * which the renderer scales to the window. SetCooperativeLevel comes first, since it makes the
 * renderer that SetDisplayMode, CreatePrimary and Present need. SDL events reach a watch that only
 * sets atomic flags; later calls collect them through TakeEvents, which marks primary surfaces
 * lost. After a device reset Restore brings such a surface back, while a screen change needs a new
 * primary. Display and surfaces point at each other, and whichever is destroyed first unhooks
 * itself from the other.
 */
#include "platform/sdl_display.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace platform {

namespace {

class sdl_display;

class sdl_surface : public display_surface {
public:
  sdl_surface(sdl_display *owner, int width, int height, bool primary);
  ~sdl_surface() override;

  int Lock(surface_desc *desc) override;
  int Unlock() override;
  int GetDesc(surface_desc *desc) override;
  int Fill(uint16_t colour) override;
  int Restore() override;
  bool IsLost() override;

  sdl_display *Owner;
  int Width, Height, Pitch;
  std::vector<uint8_t> Bytes;
  bool Locked = false;
  bool Lost = false;
  bool WrongMode = false;
  // Only the primary is tied to the screen; other surfaces are plain memory.
  bool Primary;
};

class sdl_display : public display {
public:
  sdl_display(SDL_Window *window, bool use555)
      : Window(window), Masks(use555 ? PIXELS_555 : PIXELS_565),
        Format(use555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565) {
    SDL_AddEventWatch(&sdl_display::Watch, this);
  }
  ~sdl_display() override {
    // The watch goes first, so that no event reaches a display whose members are being torn down.
    SDL_DelEventWatch(&sdl_display::Watch, this);
    if (MappingDisplayIsThis) SetMouseMappingDisplay(nullptr);
    // Surfaces can outlive the display. With Owner null their memory stays usable, Restore fails,
    // and their destructor leaves the list alone.
    for (sdl_surface *s : Surfaces)
      s->Owner = nullptr;
    DestroyRenderer();
  }

  int SetCooperativeLevel(bool windowed) override {
    if (ModeChanged) {
      // A new mode: the old renderer belongs to the old screen.
      DestroyRenderer();
      ModeChanged = false;
    }
    if (!Renderer) {
      // SDL's software renderer is the fallback when the default choice fails. A renderer that
      // exists already is kept, and its texture with it, when the call only switches between
      // window and full screen.
      Renderer = SDL_CreateRenderer(Window, -1, 0);
      if (!Renderer) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
      if (!Renderer) return DISPLAY_Failed;
    }
    if (SDL_SetWindowFullscreen(Window, windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
      return DISPLAY_Failed;
    Windowed = windowed;
    SetMouseMappingDisplay(this);
    MappingDisplayIsThis = true;
    return DISPLAY_Ok;
  }

  int SetDisplayMode(int width, int height) override {
    if (!Renderer || width <= 0 || height <= 0) return DISPLAY_Failed;
    return SDL_RenderSetLogicalSize(Renderer, width, height) == 0 ? DISPLAY_Ok : DISPLAY_Failed;
  }

  void RestoreDisplayMode() override {
    if (Window) SDL_SetWindowFullscreen(Window, 0);
    Windowed = true;
  }

  int CreatePrimary(int width, int height, std::unique_ptr<display_surface> &out) override {
    out.reset();
    if (!Renderer || width <= 0 || height <= 0) return DISPLAY_Failed;
    if (!MakeTexture(width, height)) return DISPLAY_Failed;
    // The picture keeps its size when the window differs (full screen, or
    // a window the desktop resized): it is scaled to fit.
    SDL_RenderSetLogicalSize(Renderer, width, height);
    out.reset(new sdl_surface(this, width, height, true));
    return DISPLAY_Ok;
  }

  int CreateOffscreen(int width, int height, std::unique_ptr<display_surface> &out) override {
    out.reset();
    if (width <= 0 || height <= 0) return DISPLAY_Failed;
    out.reset(new sdl_surface(this, width, height, false));
    return DISPLAY_Ok;
  }

  int GetPixelFormat(pixel_masks *masks) override {
    if (!Renderer) return DISPLAY_Failed;
    *masks = Masks;
    return DISPLAY_Ok;
  }

  int Present(display_surface *picture) override {
    TakeEvents();
    auto *s = static_cast<sdl_surface *>(picture);
    if (!s || s->Locked) return DISPLAY_Failed;
    if (s->Lost || TextureLost) return DISPLAY_SurfaceLost;
    if (!Renderer) return DISPLAY_Failed;
    // The texture follows the picture being presented: a 640x480 surface shown after an 800x600
    // one gets a new texture. One is also made here when a rebuilt renderer or a failed
    // MakeTexture left none.
    if ((!Texture || TextureWidth != s->Width || TextureHeight != s->Height) &&
        !MakeTexture(s->Width, s->Height))
      return DISPLAY_Failed;
    if (SDL_UpdateTexture(Texture, nullptr, s->Bytes.data(), s->Pitch) != 0) return DISPLAY_Failed;
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    if (SDL_RenderCopy(Renderer, Texture, nullptr, nullptr) != 0) return DISPLAY_Failed;
    SDL_RenderPresent(Renderer);
    return DISPLAY_Ok;
  }

  void WindowToPicture(int wx, int wy, int *px, int *py) const override {
    if (!Renderer) {
      *px = wx;
      *py = wy;
      return;
    }
    // Rounding down keeps points just outside the picture outside: -0.5 becomes -1, where a plain
    // cast would give 0, the first column.
    float lx = 0, ly = 0;
    SDL_RenderWindowToLogical(Renderer, wx, wy, &lx, &ly);
    *px = static_cast<int>(SDL_floorf(lx));
    *py = static_cast<int>(SDL_floorf(ly));
  }

  // Restoring: the memory of a surface survives a device reset; the texture
  // does not and is made again.
  int RestoreSurface(sdl_surface *s) {
    TakeEvents();
    // WrongMode is never cleared, so this surface keeps giving the same answer until the caller
    // replaces it.
    if (s->WrongMode) return DISPLAY_WrongMode;
    // The texture is shared, so restoring any one surface renews it for the whole display. With no
    // texture there is nothing to renew, and Present makes one of the size it needs.
    if (TextureLost && Texture) {
      int w = TextureWidth, h = TextureHeight;
      if (!MakeTexture(w, h)) return DISPLAY_Failed;
    }
    TextureLost = false;
    s->Lost = false;
    return DISPLAY_Ok;
  }

  // Events seen by the watch are turned into surface states at the next
  // operation, in the program's own thread.
  void TakeEvents() {
    // The exchange reads and clears the flag in one step, so an event that arrives just afterwards
    // is kept for the next call.
    if (ResetSeen.exchange(false)) {
      TextureLost = true;
      for (sdl_surface *s : Surfaces)
        if (s->Primary) s->Lost = true;
    }
    if (DisplayChangeSeen.exchange(false)) {
      ModeChanged = true;
      for (sdl_surface *s : Surfaces)
        if (s->Primary) s->Lost = s->WrongMode = true;
    }
  }

  std::vector<sdl_surface *> Surfaces;

private:
  // SDL may run a watch on whichever thread adds the event, so this touches only the atomic flags
  // and never the surface list. SDL ignores the result of a watch.
  static int SDLCALL Watch(void *self, SDL_Event *event) {
    auto *d = static_cast<sdl_display *>(self);
    if (event->type == SDL_RENDER_DEVICE_RESET || event->type == SDL_RENDER_TARGETS_RESET)
      d->ResetSeen = true;
    else if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED &&
             d->Window && event->window.windowID == SDL_GetWindowID(d->Window))
      d->DisplayChangeSeen = true;
    return 0;
  }

  // The old texture is destroyed before the new one is made, so a failure leaves none, with its
  // size recorded as 0x0.
  bool MakeTexture(int width, int height) {
    if (Texture) SDL_DestroyTexture(Texture);
    Texture = SDL_CreateTexture(Renderer, Format, SDL_TEXTUREACCESS_STREAMING, width, height);
    TextureWidth = Texture ? width : 0;
    TextureHeight = Texture ? height : 0;
    return Texture != nullptr;
  }

  void DestroyRenderer() {
    if (Texture) SDL_DestroyTexture(Texture);
    Texture = nullptr;
    TextureWidth = TextureHeight = 0;
    if (Renderer) SDL_DestroyRenderer(Renderer);
    Renderer = nullptr;
  }

  SDL_Window *Window;
  pixel_masks Masks;
  uint32_t Format;
  SDL_Renderer *Renderer = nullptr;
  SDL_Texture *Texture = nullptr;
  int TextureWidth = 0;
  int TextureHeight = 0;
  bool Windowed = true;
  // Holds for the display as a whole: Present refuses offscreen pictures too until some surface is
  // restored.
  bool TextureLost = false;
  // Set by a screen change and used up by the next SetCooperativeLevel, which then rebuilds the
  // renderer.
  bool ModeChanged = false;
  bool MappingDisplayIsThis = false;
  std::atomic<bool> ResetSeen{false};
  std::atomic<bool> DisplayChangeSeen{false};
};

// A row takes two bytes per pixel, rounded up to a multiple of 8: width 5 gives 10 + 7 = 17,
// masked down to 16. Callers must therefore step from row to row by Pitch, not by Width * 2.
sdl_surface::sdl_surface(sdl_display *owner, int width, int height, bool primary)
    : Owner(owner), Width(width), Height(height), Pitch((width * 2 + 7) & ~7),
      Bytes(static_cast<std::size_t>(Pitch) * static_cast<std::size_t>(height), 0), Primary(primary) {
  Owner->Surfaces.push_back(this);
}

sdl_surface::~sdl_surface() {
  if (!Owner) return;
  auto &all = Owner->Surfaces;
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

int sdl_surface::Lock(surface_desc *desc) {
  if (Owner) Owner->TakeEvents();
  if (Lost) return DISPLAY_SurfaceLost;
  if (Locked) return DISPLAY_Failed;
  Locked = true;
  desc->Pixels = Bytes.data();
  desc->Pitch = Pitch;
  desc->Width = Width;
  desc->Height = Height;
  return DISPLAY_Ok;
}

// A loss is not checked here, so a lock taken before the surface was lost can still be released.
int sdl_surface::Unlock() {
  if (!Locked) return DISPLAY_Failed;
  Locked = false;
  return DISPLAY_Ok;
}

// Gives the size only; the pixel pointer and pitch come from Lock.
int sdl_surface::GetDesc(surface_desc *desc) {
  if (Owner) Owner->TakeEvents();
  if (Lost) return DISPLAY_SurfaceLost;
  desc->Pixels = nullptr;
  desc->Pitch = 0;
  desc->Width = Width;
  desc->Height = Height;
  return DISPLAY_Ok;
}

int sdl_surface::Fill(uint16_t colour) {
  if (Owner) Owner->TakeEvents();
  if (Lost) return DISPLAY_SurfaceLost;
  if (Locked) return DISPLAY_Failed;
  for (int y = 0; y < Height; ++y) {
    uint8_t *row = Bytes.data() + static_cast<std::size_t>(y) * Pitch;
    for (int x = 0; x < Width; ++x)
      std::memcpy(row + x * 2, &colour, 2);
  }
  return DISPLAY_Ok;
}

bool sdl_surface::IsLost() {
  if (Owner) Owner->TakeEvents();
  return Lost;
}

int sdl_surface::Restore() {
  if (!Owner) return DISPLAY_Failed;
  return Owner->RestoreSurface(this);
}

} // namespace

std::unique_ptr<display> CreateSdlDisplay(SDL_Window *window, bool use555) {
  if (!window) return nullptr;
  return std::make_unique<sdl_display>(window, use555);
}

} // namespace platform
