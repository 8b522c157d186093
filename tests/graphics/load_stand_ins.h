#pragma once
// Stand-ins for what the graphics load through from above, handed to the
// loaders as the program hands its own (graphics_services): source images
// a test makes itself, and a loading screen's indicator that counts the
// ranges it is given.
#include "graphics/images/image_loader.h"
#include "graphics/load_progress.h"
#include "graphics/sprites/sprite.h"

#include <functional>
#include <memory>
#include <utility>

// Serves the picture the test makes for a name (null: no such file).
class served_images : public image_loader {
public:
  using maker = std::function<std::unique_ptr<sprite>(const char *name)>;
  explicit served_images(maker make) : Make(std::move(make)) {}
  served_images(const served_images &) = delete;
  served_images &operator=(const served_images &) = delete;

  std::unique_ptr<sprite> Load(const char *name, int, const char *, int *) override {
    ++Loads;
    return Make(name);
  }
  void CloseStreams() override { ++Closes; }

  int Loads = 0;
  int Closes = 0;

private:
  maker Make;
};

class counted_progress : public load_progress {
public:
  counted_progress() = default;
  counted_progress(const counted_progress &) = delete;
  counted_progress &operator=(const counted_progress &) = delete;

  void PushRange(float) override { ++Pushes; }
  void PopRange() override { ++Pops; }

  int Pushes = 0;
  int Pops = 0;
};
