#pragma once
// A world run without a display or a real clock, for tests and benchmarks:
// its own timers on a fake clock that moves exactly one world step per
// Tick, a silent sound device, a script interpreter of its own, the unit
// control its maker gives it (none by default: the caller hands in unit
// control's unit_minds, or a test's stand-in), and the random table's
// positions set to a fixed place. Two runs of the same level with the same
// steps and the same start give the same state hash.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/timer.h"
#include "platform/clock.h"
#include "world/world.h"

class audio_system;
class script_interpreter;

class headless_world {
public:
  // A standard-size world (or one of the size given, in whole pixels), with
  // both random positions at randomPosition.
  explicit headless_world(int randomPosition = 0, int32_t sizeX = WORLD_StandardSizeXY,
                          int32_t sizeY = WORLD_StandardSizeXY, int32_t sizeZ = WORLD_StandardSizeZ);
  // The same, its units given their control parts by controls (may be
  // null), its types' frames loading through graphics.
  explicit headless_world(std::unique_ptr<unit_control_maker> controls, int randomPosition = 0,
                          int32_t sizeX = WORLD_StandardSizeXY, int32_t sizeY = WORLD_StandardSizeXY,
                          int32_t sizeZ = WORLD_StandardSizeZ, const graphics_services &graphics = {});
  ~headless_world();
  headless_world(const headless_world &) = delete;
  headless_world &operator=(const headless_world &) = delete;

  // Loads the level file from dir, which is the current directory while it
  // loads: world::LoadLevel's answer.
  int Load(const std::string &dir, const char *levelFile);
  // n world steps, each through Tick after the clock moved one step's time.
  void Run(int steps);
  uint64_t Hash() { return World->StateHash(); }
  // Both random positions to p (0 to 255).
  static void SetRandomPosition(int p);

  // One world step of the fake clock, in microseconds.
  static int64_t StepMicroseconds();

  platform::fake_clock Clock;
  timer_list Timers;
  std::unique_ptr<script_interpreter> Script;
  std::unique_ptr<audio_system> Audio;
  std::unique_ptr<unit_control_maker> Controls;
  std::unique_ptr<world> World;
};
