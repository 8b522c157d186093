#include "graphics/video_device.h"

#include "engine/log/log.h"
#include "engine/result.h"
#include "graphics/display_format.h"
#include "graphics/effects/effect_cache.h"
#include "graphics/renderer.h"
#include "platform/clock.h"

using namespace platform;

namespace {
// A display that keeps answering "lost" or "busy" must not hang the
// program: after this many repeats the last answer is returned.
constexpr int MAX_Retries = 10000;
} // namespace

video_device::video_device(std::unique_ptr<display> shown, bool windowed, int width, int height,
                           const graphics_services &uses)
    : Graphics(uses), Display(std::move(shown)), Windowed(windowed) {
  FpsStart = PlatformTimeMs();
  CreateDirectDraw();
  SetMode(width, height);
  Renderer.reset(new renderer(RenderTarget(), 16, 16, this));
  Cache.reset(new effect_cache(1024, 16777216u, Graphics.Textures));
}

video_device::~video_device() {
  ReleaseSurfaces();
  Renderer.reset();
  Cache.reset();
  ReleaseDirectDraw();
}

int video_device::CreateDirectDraw() {
  return Display ? RES_Ok : RES_DirectX;
}

int video_device::SetCooperativeLevel() {
  return Display->SetCooperativeLevel(Windowed) == DISPLAY_Ok ? RES_Ok : RES_DirectX;
}

// The size is stored even when a later step fails, and RestoreSurface passes the stored size back
// in. The generation moves before any surface is touched, so holders of old pointers see the
// change even after a failure halfway.
int video_device::SetMode(int width, int height) {
  Width = width;
  Height = height;
  if (!Display) return RES_Fail;
  ++SurfaceGeneration;
  if (SetCooperativeLevel() != RES_Ok) return RES_DirectX;
  if (Windowed) {
    if (Display->CreatePrimary(Width, Height, Primary) != DISPLAY_Ok) return RES_DirectX;
    if (Display->CreateOffscreen(Width, Height, Back) != DISPLAY_Ok) return RES_DirectX;
  } else {
    if (Display->SetDisplayMode(Width, Height) != DISPLAY_Ok) return RES_DirectX;
    if (Display->CreatePrimary(Width, Height, Primary) != DISPLAY_Ok) return RES_DirectX;
    Back.reset();
  }
  pixel_masks masks;
  if (Display->GetPixelFormat(&masks) != DISPLAY_Ok) return RES_DirectX;
  RMask = masks.Red;
  GMask = masks.Green;
  BMask = masks.Blue;
  // Green tells the layouts apart: 0x07E0 has six bits, so 5-6-5 counts as 16, while 0x03E0 has
  // five and counts as 15.
  Bits = GMask == 0x07E0 ? 16 : 15;
  // Every sprite holds its pixels in the display's layout.
  SetDisplayFormat(display_format::FromMasks(RMask, GMask, BMask));
  return RES_Ok;
}

// Full screen is left while the surfaces still exist, the order the display asks for.
void video_device::ReleaseSurfaces() {
  if (!Display) return;
  if (!Windowed) Display->RestoreDisplayMode();
  Primary.reset();
  Back.reset();
}

void video_device::ReleaseDirectDraw() {
  Display.reset();
}

void video_device::DirtyAll() {
  // A restored surface has lost what it showed: everything is composed anew.
  if (Renderer) Renderer->SetDirty(0, 0, Width, Height);
}

int video_device::RestorePrimary() {
  if (!Primary) return DISPLAY_Failed;
  return RestoreSurface(Primary.get());
}

// On DISPLAY_WrongMode both Primary and Back are destroyed, so even after DISPLAY_Ok a pointer to
// either may be used only if the generation has not moved.
int video_device::RestoreSurface(display_surface *surface) {
  int result = surface->Restore();
  if (result == DISPLAY_WrongMode) {
    LogPrint(LOG_Error, "video_device : display mode changed, surfaces are made anew");
    ReleaseSurfaces();
    if (SetMode(Width, Height) != RES_Ok) return DISPLAY_WrongMode;
    DirtyAll();
    return DISPLAY_Ok;
  }
  if (result == DISPLAY_Ok) DirtyAll();
  return result;
}

// One surface call with the recovery of lost and busy surfaces.
template <typename Call>
static int WithRecovery(video_device &video, display_surface *surface, unsigned &generation, Call call) {
  int result = DISPLAY_Failed;
  for (int attempt = 0; attempt < MAX_Retries; ++attempt) {
    result = call();
    // Busy answers and restored losses draw on the same count of attempts.
    if (result == DISPLAY_StillDrawing) continue;
    if (result != DISPLAY_SurfaceLost) return result;
    // generation refers to the device's own counter, so it can move during RestoreSurface. Without
    // this copy to compare with, the next round would run the call on a destroyed surface.
    unsigned before = generation;
    int restored = video.RestoreSurface(surface);
    if (restored != DISPLAY_Ok) return restored;
    // The recovery replaced the surfaces: the one given is gone.
    if (generation != before) return DISPLAY_WrongMode;
  }
  return result;
}

int video_device::LockSurface(display_surface *surface, surface_desc *desc) {
  if (!surface) return DISPLAY_Failed;
  *desc = surface_desc{};
  return WithRecovery(*this, surface, SurfaceGeneration, [&] { return surface->Lock(desc); });
}

int video_device::UnlockSurface(display_surface *surface) {
  if (!surface) return DISPLAY_Failed;
  return WithRecovery(*this, surface, SurfaceGeneration, [&] { return surface->Unlock(); });
}

int video_device::GetSurfaceDesc(display_surface *surface, surface_desc *desc) {
  if (!surface) return DISPLAY_Failed;
  *desc = surface_desc{};
  return WithRecovery(*this, surface, SurfaceGeneration, [&] { return surface->GetDesc(desc); });
}

// Repeats only while the surface is busy, and reports nothing if it is still busy at the end.
static void Clear(video_device &video, display_surface *surface) {
  for (int attempt = 0; attempt < MAX_Retries; ++attempt) {
    int result = surface->Fill(0);
    if (result == DISPLAY_StillDrawing) continue;
    if (result == DISPLAY_SurfaceLost) video.RestorePrimary();
    return;
  }
}

void video_device::ClearPrimary() {
  if (Primary) Clear(*this, Primary.get());
}

void video_device::ClearBack() {
  if (Back) Clear(*this, Back.get());
}

bool video_device::Present() {
  // Surfaces lost since the last frame are restored (or made anew) before
  // the frame is composed on them.
  if (Primary && Primary->IsLost()) RestorePrimary();
  // Back is looked at after the primary, whose restore may just have replaced both surfaces.
  if (Back && Back->IsLost()) RestoreSurface(Back.get());
  if (Renderer) Renderer->EndFrame();

  ++FpsFrames;
  uint32_t now = PlatformTimeMs();
  // The rate is renewed once more than a second has passed: 61 frames in 1016 ms give 61000 / 1016
  // = 60. The unsigned difference stays right when the millisecond time wraps to zero.
  if (now - FpsStart > 1000) {
    Fps = static_cast<int32_t>(static_cast<uint32_t>(FpsFrames) * 1000u / (now - FpsStart));
    FpsFrames = 0;
    FpsStart = now;
  }

  for (int attempt = 0; attempt < MAX_Retries; ++attempt) {
    display_surface *picture = RenderTarget();
    if (!picture || !Display) return false;
    int result = Display->Present(picture);
    if (result == DISPLAY_Ok) return true;
    if (result == DISPLAY_StillDrawing) continue;
    if (result != DISPLAY_SurfaceLost) return false;
    // A lost primary is restored and the frame shown again; a lost picture
    // has lost the frame itself, which the next frame composes anew.
    bool frameLost = picture->IsLost();
    // If the generation moves, picture is a dead pointer and must not be used below. The loss of
    // the picture was read before the restore because in full screen it is the primary itself, and
    // restoring it clears that state.
    unsigned before = SurfaceGeneration;
    if (RestorePrimary() != DISPLAY_Ok || SurfaceGeneration != before) return false;
    if (frameLost) {
      // In full screen the picture is the primary, restored a moment ago, so only a back surface
      // needs its own restore.
      if (picture != Primary.get()) RestoreSurface(picture);
      return false;
    }
  }
  return false;
}

void video_device::Invalidate() {
  if (Primary) ClearPrimary();
  if (Back) ClearBack();
  DirtyAll();
}

void video_device::WindowToScreen(int wx, int wy, int *sx, int *sy) const {
  if (Display) {
    Display->WindowToPicture(wx, wy, sx, sy);
  } else {
    *sx = wx;
    *sy = wy;
  }
}
