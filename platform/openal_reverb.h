#pragma once
// The listener's room reverb on OpenAL's effect extension: one reverb
// effect in one auxiliary slot that the 3-D channels send to. The presets
// are the classic environments, 0 generic to 25 psychotic. Every call is
// made under the sound library's OpenAL lock with its context current.
#include "platform/sound_library.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace platform {

class openal_reverb {
public:
  // Makes the effect and slot with the given preset; false when the device
  // has no effect extension (the sound then stays dry). A second call only
  // changes the preset.
  bool SetPreset(ALCdevice *device, int preset);
  // The slot the 3-D channels send to, 0 while there is none.
  ALuint Slot() const { return EffectSlot; }
  // Routes a source's first send to the slot (or to nothing when off).
  void Route(ALuint source, bool on) const;
  void Destroy();

private:
  bool Load(ALCdevice *device);

  bool Loaded = false;
  bool EaxReverb = false; // the richer reverb type is there
  ALuint Effect = 0;
  ALuint EffectSlot = 0;
};

} // namespace platform
