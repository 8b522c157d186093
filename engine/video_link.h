#pragma once
// The video device lives in the graphics layer, above the engine. The
// program installs these calls before game_system::Init (InstallVideoLink,
// graphics/video_link.h); while they are null the program runs without a
// display and game_system::Video stays null.
class game_system;
class video_device;

struct video_link {
  video_device *(*Create)(game_system *system, bool windowed, int width, int height) = nullptr;
  void (*Destroy)(video_device *video) = nullptr;
  void (*ClearPrimary)(video_device *video) = nullptr;
  void (*Invalidate)(video_device *video) = nullptr;
  bool (*Present)(video_device *video) = nullptr;
  int (*SaveScreenshot)(video_device *video) = nullptr;
};

extern video_link TheVideoLink;
