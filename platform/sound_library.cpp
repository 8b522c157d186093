/*
 * Makes the sound backends and keeps the pointer to the installed one. The automatic kind wraps
 * another library and forwards its calls there; Init decides which one that is, trying OpenAL
 * first and putting the silent library in its place when no device opens. The installed pointer is
 * separate from all this and owns nothing.
 */
#include "platform/sound_library.h"

#include "platform/openal_sound_library.h"
#include "platform/platform_log.h"
#include "platform/silent_sound_library.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace platform {

namespace {

constexpr const char *SOUND_SilentLine = "sound: no audio device, sound is silent";

// The automatic choice: OpenAL on the system's device, and the silent
// library in its place when no device opens, so that everything that loads
// and plays sounds still works without one.
class fallback_sound_library : public sound_library {
public:
  // A null name is kept as an empty string, which MakeReal turns back into null. DeviceName must
  // stay declared before Active, because MakeReal reads it while Active is being initialized.
  explicit fallback_sound_library(const char *deviceName)
      : DeviceName(deviceName ? deviceName : ""), Active(MakeReal()) {}

  const char *BackendName() const override { return Active->BackendName(); }

  int Init(const sound_init_params &params) override {
    // Each Init starts again with a new OpenAL library, so an earlier fall back to silence does
    // not last: a device that has appeared since is tried.
    Active->Free();
    Active = MakeReal();
    int res = Active->Init(params);
    // Only a device error leads to silence. Success and other errors go back to the caller with
    // the OpenAL library still active.
    if (res != SOUND_ErrDevice) return res;
    // The one line the player sees on the terminal as well: the libraries'
    // own lines about the missing device are kept off it.
    PlatformLog(LOG_StartUp, "%s", SOUND_SilentLine);
    std::fprintf(stderr, "%s\n", SOUND_SilentLine);
    // The assignment destroys the OpenAL library that failed. From here until the next Init, calls
    // and BackendName go to the silent one.
    Active = std::make_unique<silent_sound_library>();
    return Active->Init(params);
  }
  // Active stays in place after Free, so the forwarding methods still have a library to call.
  void Free() override { Active->Free(); }
  int Pause(int pause) override { return Active->Pause(pause); }
  int ListenerEaxSetPreset(int preset) override { return Active->ListenerEaxSetPreset(preset); }
  int SampleLoadFile(const char *name, int memoryFlag) override {
    return Active->SampleLoadFile(name, memoryFlag);
  }
  int SampleUnloadAll() override { return Active->SampleUnloadAll(); }
  int SampleUnload(int sample) override { return Active->SampleUnload(sample); }
  int SamplePlayEx(int sample, int loop, int group, int start, int priority, int volume, int frequency,
                   int pan) override {
    return Active->SamplePlayEx(sample, loop, group, start, priority, volume, frequency, pan);
  }
  int SamplePlay3DEx(int sample, int loop, int group, int start, const sound_vector *position,
                     const sound_vector *velocity, int priority, int volume, int frequency, float minDistance,
                     float maxDistance) override {
    return Active->SamplePlay3DEx(sample, loop, group, start, position, velocity, priority, volume, frequency,
                                  minDistance, maxDistance);
  }
  int ChannelStop(int channel) override { return Active->ChannelStop(channel); }
  int ChannelStatus(int channel) override { return Active->ChannelStatus(channel); }
  int ChannelSet3DPosition(int channel, const sound_vector *position) override {
    return Active->ChannelSet3DPosition(channel, position);
  }
  int ListenerSetPosition(const sound_vector *position) override {
    return Active->ListenerSetPosition(position);
  }
  int ChannelGroupSetVolume(int group, int volume) override {
    return Active->ChannelGroupSetVolume(group, volume);
  }
  int ChannelGroupStop(int group) override { return Active->ChannelGroupStop(group); }
  int ChannelGroupPause(int group, int pause) override { return Active->ChannelGroupPause(group, pause); }

private:
  // Makes the library without opening it. The name passed on points into DeviceName, which
  // outlives Active.
  std::unique_ptr<sound_library> MakeReal() const {
    return std::make_unique<openal_sound_library>(openal_sound_library::device_kind::System,
                                                  DeviceName.empty() ? nullptr : DeviceName.c_str());
  }

  std::string DeviceName;
  std::unique_ptr<sound_library> Active;
};

// Atomic, so that reading and replacing the pointer from different threads is no data race; it
// does not keep the library alive.
std::atomic<sound_library *> Installed{nullptr};

} // namespace

std::unique_ptr<sound_library> CreateSoundLibrary(sound_backend kind, const char *deviceName) {
  switch (kind) {
  case sound_backend::Automatic:
    return std::make_unique<fallback_sound_library>(deviceName);
  case sound_backend::OpenAL:
    return std::make_unique<openal_sound_library>(openal_sound_library::device_kind::System, deviceName);
  case sound_backend::Loopback:
    return std::make_unique<openal_sound_library>(openal_sound_library::device_kind::Loopback, deviceName);
  case sound_backend::Silent:
    // Leaves the switch for the return below, which also serves a value outside the enum, so the
    // answer is not null.
    break;
  }
  return std::make_unique<silent_sound_library>();
}

sound_library *TheSoundLibrary() {
  return Installed.load();
}
void SetTheSoundLibrary(sound_library *library) {
  Installed.store(library);
}

} // namespace platform
