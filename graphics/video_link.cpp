/*
 * Fills the slots of TheVideoLink with lambdas that forward to video_device, so InstallVideoLink
 * has to run before a slot is used. Create gives null when the device object cannot be allocated,
 * and Destroy deletes what Create made.
 */
#include "graphics/video_link.h"

#include <new>

#include "engine/video_link.h"
#include "graphics/video_device.h"

void InstallVideoLink() {
  TheVideoLink.Create = [](game_system *system, bool windowed, int width, int height) {
    return new (std::nothrow) video_device(system, windowed, width, height);
  };
  TheVideoLink.Destroy = [](video_device *video) { delete video; };
  TheVideoLink.ClearPrimary = [](video_device *video) { video->ClearPrimary(); };
  TheVideoLink.Invalidate = [](video_device *video) { video->Invalidate(); };
  TheVideoLink.Present = [](video_device *video) { return video->Present(); };
  TheVideoLink.SaveScreenshot = [](video_device *video) { return video->SaveScreenshot(); };
}
