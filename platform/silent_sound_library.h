#pragma once
// The sound library without output: samples are checked (the file must open
// as sound) but not decoded, channels get valid handles, nothing is heard.
// Every call is recorded as one line, "Name arg arg ...", for tests.
//
// Channels: a looping channel stays busy until it is stopped; any other
// channel has ended as soon as it starts (nothing is played, so nothing
// lasts). A channel made with start 0 or paused answers paused.
#include "platform/sound_library.h"

#include <map>
#include <string>
#include <vector>

namespace platform {

class silent_sound_library : public sound_library {
public:
  const char *BackendName() const override { return "silent"; }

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

  // The calls made so far, oldest first.
  const std::vector<std::string> &Calls() const { return Record; }
  void ClearCalls() { Record.clear(); }

private:
  struct channel {
    int Sample = 0;
    int Group = 0;
    bool Held = false; // made with start 0
    bool PausedGlobal = false;
    bool PausedGroup = false;
  };

  void Note(const char *format, ...) __attribute__((format(printf, 2, 3)));
  int Start(int sample, int loop, int group, int start);

  bool Open = false;
  int NextSample = 1;
  int NextChannel = 1;
  std::map<int, std::string> Samples;
  std::map<int, channel> Channels; // the busy ones
  std::vector<std::string> Record;
};

} // namespace platform
