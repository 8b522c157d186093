#pragma once
// What the graphics use of the layers above them, each an interface the
// graphics declare and a layer above implements: the source images sprites
// and fonts are built from (images/image_loader.h), the loading screen's
// indicator that long loads report to (load_progress.h) and the running
// level's textures for the texture effect (effects/texture_source.h). The
// application object makes the real ones and hands them to the video
// device and to whatever loads graphics (the world, the shell); each
// outlives its users. Any may be null: then no source image loads,
// progress goes nowhere, and the texture effect leaves pictures as they
// are.
class image_loader;
class load_progress;
class texture_source;

struct graphics_services {
  image_loader *Images = nullptr;
  load_progress *Progress = nullptr;
  texture_source *Textures = nullptr;
};
