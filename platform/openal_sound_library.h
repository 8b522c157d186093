#pragma once
// The sound library on OpenAL Soft, with libsndfile decoding the files.
//
// Channels are OpenAL sources, as many as the parameter block's Channels.
// Samples loaded into memory are OpenAL buffers (a stereo sample also gets a
// mono copy, since only mono sound is placed in space); streamed samples
// keep their file name, and each play opens the file and queues a few
// buffers that a feeding thread of the library refills. The feeder works on
// its own, so streams go on playing while the program's main loop is held.
//
// The room preset is an OpenAL reverb that the 3-D channels send to; the
// channels without position (interface sounds, music) stay dry.
//
// All OpenAL calls of every instance, from the caller's thread and the
// feeder, happen under one lock of the process (the current OpenAL context
// is process-wide), and each instance makes its context current under it.
// Log lines come only from calls of the owner's thread, never the feeder.
//
// The device is the system's output (by name, or the default one), or an
// OpenAL loopback device that mixes only when Render is called: tests render
// exactly the frames they want and look at them.
#include "platform/sound_library.h"

#include <cstdint>
#include <memory>

namespace platform {

class openal_sound_library : public sound_library {
public:
  enum class device_kind { System, Loopback };

  explicit openal_sound_library(device_kind kind = device_kind::System, const char *deviceName = nullptr);
  ~openal_sound_library() override;
  openal_sound_library(const openal_sound_library &) = delete;
  openal_sound_library &operator=(const openal_sound_library &) = delete;

  const char *BackendName() const override { return "openal"; }

  int Init(const sound_init_params &params) override;
  void Free() override;
  int Pause(int pause) override;
  int ListenerEaxSetPreset(int preset) override;
  int SampleLoadFile(const char *name, int memoryFlag) override;
  int SampleUnloadAll() override;
  int SampleUnload(int sample) override;
  int SamplePlayEx(int sample, int loop, int group, int start, int priority, int volume, int frequency,
                   int pan) override;
  int SamplePlay3DEx(int sample, int loop, int group, int start, const sound_vector *position,
                     const sound_vector *velocity, int priority, int volume, int frequency, float minDistance,
                     float maxDistance) override;
  int ChannelStop(int channel) override;
  int ChannelStatus(int channel) override;
  int ChannelSet3DPosition(int channel, const sound_vector *position) override;
  int ListenerSetPosition(const sound_vector *position) override;
  int ChannelGroupSetVolume(int group, int volume) override;
  int ChannelGroupStop(int group) override;
  int ChannelGroupPause(int group, int pause) override;

  // Loopback device only: mixes the next `frames` frames (stereo, 16 bits,
  // at the Init sample rate) into out. False when there is nothing to render
  // (not open, or not a loopback device).
  bool Render(int16_t *out, int frames);

  // Blocks until the stream feeder has made one whole pass over the
  // channels that starts after this call. The feeder runs without it; tests
  // use it to know that it has run.
  void WaitFeederPass();

  struct impl;

private:
  std::unique_ptr<impl> I;
};

} // namespace platform
