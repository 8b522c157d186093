#pragma once
// The sound device: opens the sound library, plays a sound record as the
// one music track or as a positional sound, and stops channels.
#include "engine/fixed.h"

#include <cstdint>
#include <memory>

namespace platform {
class sound_library;
struct sound_vector;
} // namespace platform

class config;
struct sound_record;

class audio_system {
public:
  static constexpr int AUDIO_EaxPreset = 16;

  // Opens the library (owned from here on) on the main window; a library
  // that does not open is freed again and every later call fails inside it
  // (nothing is reported). The volumes are those of the settings at each
  // play; without settings (tools, tests) sounds play at full volume.
  explicit audio_system(std::unique_ptr<platform::sound_library> library, intptr_t window = 0,
                        const config *settings = nullptr);
  ~audio_system();
  audio_system(const audio_system &) = delete;
  audio_system &operator=(const audio_system &) = delete;

  // Stops the music playing now, then starts the record; answers the channel.
  int PlayMusic(const sound_record *record, int group, bool loop);
  // A positional sound at the volume of the settings, with its category's
  // priority and distances; velocity (world units per step) may be null.
  int Play3D(const sound_record *record, fixed x, fixed y, fixed z, int group, bool loop,
             const platform::sound_vector *velocity = nullptr);
  // RES_Ok, or RES_Fail when the library refuses.
  int StopChannel(int channel);

  platform::sound_library *Library() const { return Lib.get(); }

  int MusicChannel = 0;

private:
  void Open(intptr_t window);
  int SoundVolume() const;
  int MusicVolume() const;
  std::unique_ptr<platform::sound_library> Lib;
  const config *Settings;
};
