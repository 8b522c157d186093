/*
 * Plays nothing: it writes library calls as lines of text into Record and answers from small
 * tables of samples and channels. Until Init, and again after Free, the other calls are refused
 * with SOUND_ErrNotInit, though their line is still recorded. Both play methods end in Start,
 * which stores a channel only when it loops or is held; a plain one-shot gets a handle but counts
 * as ended at once. Unloading a sample removes its channels as well.
 */
#include "platform/silent_sound_library.h"

#include "platform/sound_decoder.h"

#include <climits>
#include <cstdarg>
#include <cstdio>

namespace platform {

namespace {
// Gives text such as "(1.5,0,-2)", or "null" for a null pointer, so a call with a missing vector
// can be recorded before it is refused.
std::string Vec(const sound_vector *v) {
  if (!v) return "null";
  char text[96];
  std::snprintf(text, sizeof text, "(%g,%g,%g)", v->X, v->Y, v->Z);
  return text;
}
} // namespace

// A line longer than 511 characters is cut to fit the buffer.
void silent_sound_library::Note(const char *format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Record.emplace_back(text);
}

int silent_sound_library::Init(const sound_init_params &params) {
  Note("Init %d %d %d %d", params.Device, params.SampleRate, params.BitsPerSample, params.Channels);
  Open = true;
  return SOUND_Ok;
}

void silent_sound_library::Free() {
  Note("Free");
  Open = false;
  Samples.clear();
  Channels.clear();
}

int silent_sound_library::Pause(int pause) {
  Note("Pause %d", pause);
  if (!Open) return SOUND_ErrNotInit;
  // Global and group pauses are separate flags, so lifting one leaves the other in force. Channels
  // started later are not touched.
  for (auto &[handle, ch] : Channels)
    ch.PausedGlobal = pause != 0;
  return SOUND_Ok;
}

int silent_sound_library::ListenerEaxSetPreset(int preset) {
  Note("ListenerEaxSetPreset %d", preset);
  if (!Open) return SOUND_ErrNotInit;
  return preset >= 0 && preset < SOUND_RoomPresets ? SOUND_Ok : SOUND_ErrParam;
}

int silent_sound_library::SampleLoadFile(const char *name, int memoryFlag) {
  Note("SampleLoadFile %s %d", name ? name : "null", memoryFlag);
  if (!Open) return SOUND_ErrNotInit;
  if (!name) return SOUND_ErrParam;
  sound_decoder check;
  // The file is really opened, so a name the decoder rejects returns its negative code and uses up
  // no handle.
  int res = check.Open(name);
  if (res < 0) return res;
  int handle = NextSample;
  // Handles wrap from INT_MAX to 1 and so never turn negative, which would read as an error code.
  NextSample = NextSample == INT_MAX ? 1 : NextSample + 1;
  Samples[handle] = name;
  return handle;
}

int silent_sound_library::SampleUnloadAll() {
  Note("SampleUnloadAll");
  if (!Open) return SOUND_ErrNotInit;
  Samples.clear();
  Channels.clear();
  return SOUND_Ok;
}

int silent_sound_library::SampleUnload(int sample) {
  Note("SampleUnload %d", sample);
  if (!Open) return SOUND_ErrNotInit;
  if (!Samples.erase(sample)) return SOUND_ErrHandle;
  // Without this, looping channels of the unloaded sample would still report that they play.
  std::erase_if(Channels, [&](const auto &held) { return held.second.Sample == sample; });
  return SOUND_Ok;
}

int silent_sound_library::Start(int sample, int loop, int group, int start) {
  if (!Open) return SOUND_ErrNotInit;
  if (!Samples.count(sample)) return SOUND_ErrHandle;
  int handle = NextChannel;
  NextChannel = NextChannel == INT_MAX ? 1 : NextChannel + 1;
  // With loop 0 and start 1 nothing is stored, so ChannelStatus answers ended straight away; start
  // 0 stores the channel as held, which reports paused.
  if (loop || !start) {
    channel ch;
    ch.Sample = sample;
    ch.Group = group;
    ch.Held = !start;
    Channels[handle] = ch;
  }
  return handle;
}

int silent_sound_library::SamplePlayEx(int sample, int loop, int group, int start, int priority, int volume,
                                       int frequency, int pan) {
  Note("SamplePlayEx %d %d %d %d %d %d %d %d", sample, loop, group, start, priority, volume, frequency, pan);
  return Start(sample, loop, group, start);
}

int silent_sound_library::SamplePlay3DEx(int sample, int loop, int group, int start,
                                         const sound_vector *position, const sound_vector *velocity,
                                         int priority, int volume, int frequency, float minDistance,
                                         float maxDistance) {
  Note("SamplePlay3DEx %d %d %d %d %s %s %d %d %d %g %g", sample, loop, group, start, Vec(position).c_str(),
       Vec(velocity).c_str(), priority, volume, frequency, minDistance, maxDistance);
  // A closed library is reported ahead of the missing position, the same order of checks as in the
  // other calls.
  if (!position) return Open ? SOUND_ErrParam : SOUND_ErrNotInit;
  return Start(sample, loop, group, start);
}

int silent_sound_library::ChannelStop(int channel) {
  Note("ChannelStop %d", channel);
  if (!Open) return SOUND_ErrNotInit;
  // A channel that has ended already is stopped; one never made is not.
  bool issued = channel > 0 && channel < NextChannel;
  // With NextChannel at 5, stopping an ended channel 3 succeeds, while 5 was not handed out yet
  // and gives SOUND_ErrHandle.
  return Channels.erase(channel) || issued ? SOUND_Ok : SOUND_ErrHandle;
}

int silent_sound_library::ChannelStatus(int channel) {
  Note("ChannelStatus %d", channel);
  if (!Open) return SOUND_ErrNotInit;
  auto it = Channels.find(channel);
  // A handle that was never issued also counts as ended, not as an error.
  if (it == Channels.end()) return SOUND_StatusEnded;
  const auto &ch = it->second;
  return ch.Held || ch.PausedGlobal || ch.PausedGroup ? SOUND_StatusPaused : SOUND_StatusPlaying;
}

int silent_sound_library::ChannelSet3DPosition(int channel, const sound_vector *position) {
  Note("ChannelSet3DPosition %d %s", channel, Vec(position).c_str());
  if (!Open) return SOUND_ErrNotInit;
  if (!position) return SOUND_ErrParam;
  // Unlike ChannelStop, this refuses a one-shot's handle, because that channel was never stored.
  return Channels.count(channel) ? SOUND_Ok : SOUND_ErrHandle;
}

int silent_sound_library::ListenerSetPosition(const sound_vector *position) {
  Note("ListenerSetPosition %s", Vec(position).c_str());
  if (!Open) return SOUND_ErrNotInit;
  return position ? SOUND_Ok : SOUND_ErrParam;
}

int silent_sound_library::ChannelGroupSetVolume(int group, int volume) {
  // The volume lives on only in the recorded line, and the group number is not checked.
  Note("ChannelGroupSetVolume %d %d", group, volume);
  return Open ? SOUND_Ok : SOUND_ErrNotInit;
}

int silent_sound_library::ChannelGroupStop(int group) {
  Note("ChannelGroupStop %d", group);
  if (!Open) return SOUND_ErrNotInit;
  std::erase_if(Channels, [group](const auto &entry) { return entry.second.Group == group; });
  return SOUND_Ok;
}

int silent_sound_library::ChannelGroupPause(int group, int pause) {
  Note("ChannelGroupPause %d %d", group, pause);
  if (!Open) return SOUND_ErrNotInit;
  for (auto &[handle, ch] : Channels)
    if (ch.Group == group) ch.PausedGroup = pause != 0;
  return SOUND_Ok;
}

} // namespace platform
