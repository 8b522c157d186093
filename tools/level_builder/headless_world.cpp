#include "tools/level_builder/headless_world.h"

#include "engine/audio/audio_system.h"
#include "engine/random_table.h"
#include "engine/result.h"
#include "engine/script/script_interpreter.h"
#include "platform/directories.h"
#include "platform/sound_library.h"

headless_world::headless_world(int randomPosition, int32_t sizeX, int32_t sizeY, int32_t sizeZ)
    : headless_world(nullptr, randomPosition, sizeX, sizeY, sizeZ) {}

headless_world::headless_world(std::unique_ptr<unit_control_maker> controls, int randomPosition,
                               int32_t sizeX, int32_t sizeY, int32_t sizeZ, const graphics_services &graphics)
    : Script(std::make_unique<script_interpreter>()),
      Audio(std::make_unique<audio_system>(platform::CreateSoundLibrary(platform::sound_backend::Silent))),
      Controls(std::move(controls)) {
  SetRandomPosition(randomPosition);
  World = std::make_unique<world>(world_services{Timers, Script.get(), Audio.get(), Controls.get(), graphics},
                                  sizeX, sizeY, sizeZ);
}

headless_world::~headless_world() {
  // The world gives its samples and its script thread back first.
  World.reset();
}

int headless_world::Load(const std::string &dir, const char *levelFile) {
  const std::string before = platform::CurrentDirectory();
  if (!platform::SetCurrentDirectory(dir)) return RES_NoFile;
  const int result = World->LoadLevel(levelFile);
  platform::SetCurrentDirectory(before);
  return result;
}

void headless_world::Run(int steps) {
  for (int i = 0; i < steps; ++i) {
    Clock.AdvanceMicroseconds(StepMicroseconds());
    World->Tick();
  }
}

void headless_world::SetRandomPosition(int p) {
  random_index = p & 0xFF;
  random_index2 = p & 0xFF;
}

// The timer counts whole counter ticks per unit: moving by exactly that
// many gives one unit each time, with no drift.
int64_t headless_world::StepMicroseconds() {
  return static_cast<int64_t>(1000000.0 / WORLD_StepsPerSecond);
}
