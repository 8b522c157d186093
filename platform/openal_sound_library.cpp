/*
 * Plays sounds through a fixed set of OpenAL sources, one in each slot, made by Init and reused
 * until CloseAll. Play takes a slot from Acquire, sets up its source from a loaded buffer or
 * through StartStream, and gives out a handle that the channel calls later look up with Find. A
 * feeder thread started by Init walks the slots and refills the streams. Caller and feeder share
 * all of this state under AlMutex, which the public calls take themselves, while the helpers
 * inside impl expect it to be held already, except Play and FeederLoop, which lock for themselves.
 */
#include "platform/openal_sound_library.h"

#include "platform/openal_reverb.h"
#include "platform/platform_log.h"
#include "platform/sound_decoder.h"
#include "platform/sound_probe.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

namespace {

// Guards every OpenAL call of every instance (see the header).
std::mutex &AlMutex() {
  // A local static is made on first use, and C++ guarantees that this happens once even when two
  // threads arrive together.
  static std::mutex mutex;
  return mutex;
}

constexpr int STREAM_Buffers = 4;
constexpr auto FEED_Period = std::chrono::milliseconds(20);

// Either Streamed with a Path and no buffers, or in memory with Buffer set. Rate is kept in both
// cases because Play derives the pitch from it.
struct al_sample {
  bool Streamed = false;
  std::string Path; // streamed: the file each play opens
  int Channels = 0;
  int Rate = 0;
  ALuint Buffer = 0;     // in memory: the sound as loaded
  ALuint MonoBuffer = 0; // in memory, stereo only: the mono copy for 3-D plays
};

// One slot. Source and StreamBuffers belong to the slot and outlast the sounds played on it; the
// other fields describe the current channel and mean nothing while Handle is 0.
struct al_channel {
  int Handle = 0; // 0: the slot is free
  int Sample = 0; // the sample it plays
  ALuint Source = 0;
  int Group = 0;
  int Priority = 0;
  int Volume = 100;
  uint64_t Serial = 0; // order of starting, for dropping the oldest
  bool Is3D = false;
  bool Loop = false;
  bool Held = false; // made with start 0, never started
  bool PausedGlobal = false;
  bool PausedGroup = false;
  // Streams only.
  std::unique_ptr<sound_decoder> Stream;
  bool StreamMono = false;  // a stereo file mixed down for a 3-D play
  bool StreamEnded = false; // the file gave its last frame, nothing more to queue
  ALenum StreamFormat = 0;
  int StreamRate = 0;
  int StreamFrames = 0; // frames per buffer
  ALuint StreamBuffers[STREAM_Buffers] = {};

  bool Paused() const { return PausedGlobal || PausedGroup; }
};

// World axes (x east, y south, z up) onto OpenAL's (x right, y up, z toward
// the listener's back).
void AlPosition(const sound_vector &v, float out[3]) {
  out[0] = v.X;
  out[1] = v.Z;
  out[2] = v.Y;
}

ALenum FormatOf(int channels) {
  return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

// Opens the system's output with the libraries' terminal lines caught (see
// sound_probe.h). They go to the log, and to the terminal as well when the
// device opened or the machine has an output that failed.
ALCdevice *OpenSystemDevice(const char *name) {
  // The caught text is cut at line ends and empty lines are skipped: "a\n\nb" gives two log lines,
  // a and b. The check for a present output runs only when the device did not open.
  stderr_capture capture;
  ALCdevice *device = alcOpenDevice(name);
  std::string said = capture.Finish();
  for (std::size_t start = 0; start < said.size();) {
    std::size_t end = said.find('\n', start);
    if (end == std::string::npos) end = said.size();
    if (end > start) PlatformLog(LOG_Error, "sound: %.*s", int(end - start), said.c_str() + start);
    start = end + 1;
  }
  if (!said.empty() && (device || SoundOutputPresent(SystemSoundOutputPlaces())))
    std::fputs(said.c_str(), stderr);
  return device;
}

} // namespace

struct openal_sound_library::impl {
  device_kind Kind;
  std::string DeviceName;
  ALCdevice *Device = nullptr;
  ALCcontext *Context = nullptr;
  LPALCRENDERSAMPLESSOFT RenderSamples = nullptr;
  bool Open = false;
  sound_init_params Params;

  std::map<int, al_sample> Samples;
  int NextSample = 1;
  // Filled by Init and emptied by CloseAll, with no growth in between, so pointers from Find and
  // Acquire stay valid while the lock is held.
  std::vector<al_channel> Slots;
  int NextChannel = 1;
  uint64_t NextSerial = 1;
  std::map<int, int> GroupVolume; // groups not listed play at 100
  openal_reverb Reverb;
  bool ReverbOn = false; // the 3-D channels send to the reverb

  // Shared by all streams of the instance, which works because Fill runs only under the lock.
  // Their contents do not outlive one Fill.
  std::vector<int16_t> Scratch;
  std::vector<int16_t> MonoScratch;

  std::thread Feeder;
  bool Quit = false;
  uint64_t Passes = 0;
  std::condition_variable Wake;
  std::condition_variable PassDone;

  // Under AlMutex: makes this instance's context the current one.
  void MakeCurrent() {
    // Another instance may have made its own context current since the last call, and source and
    // buffer names would then be looked up in the wrong one.
    if (Context && alcGetCurrentContext() != Context) alcMakeContextCurrent(Context);
  }

  int VolumeOf(int group) const {
    auto it = GroupVolume.find(group);
    return it == GroupVolume.end() ? 100 : it->second;
  }

  // Multiplies the channel's volume by its group's: volume 50 in a group at 40 gives 0.5 * 0.4 =
  // 0.2. Needed again whenever either of the two changes.
  void ApplyGain(al_channel &ch) {
    alSourcef(ch.Source, AL_GAIN, float(ch.Volume) / 100.0f * float(VolumeOf(ch.Group)) / 100.0f);
  }

  ALint State(const al_channel &ch) const {
    ALint state = AL_STOPPED;
    alGetSourcei(ch.Source, AL_SOURCE_STATE, &state);
    return state;
  }

  // Only reports; the caller has to Release the slot. An ended channel therefore keeps its handle
  // until Acquire, SetPause or ChannelStatus comes across it. A held channel has never played, so
  // its source state must not count as an end.
  bool Ended(const al_channel &ch) const {
    if (!ch.Handle) return true;
    if (ch.Held) return false;
    ALint state = State(ch);
    if (state == AL_PLAYING || state == AL_PAUSED) return false;
    // Stopped: a stream that still has frames only ran dry and the feeder
    // restarts it.
    return !(ch.Stream && !ch.StreamEnded);
  }

  void Release(al_channel &ch) {
    // Stopping comes first because OpenAL refuses to change the buffer of a playing source.
    // Setting buffer 0 then also empties a stream's queue, which frees its buffers for refilling
    // or deletion.
    alSourceStop(ch.Source);
    alSourcei(ch.Source, AL_BUFFER, 0);
    ch.Stream.reset();
    ch.Handle = 0;
    ch.Held = ch.PausedGlobal = ch.PausedGroup = false;
    ch.StreamEnded = false;
  }

  al_channel *Find(int handle) {
    if (handle <= 0) return nullptr;
    for (auto &ch : Slots)
      if (ch.Handle == handle) return &ch;
    return nullptr;
  }

  bool Issued(int handle) const { return handle > 0 && handle < NextChannel; }

  // A slot for a new channel of the given priority, or null.
  al_channel *Acquire(int priority) {
    // Free or ended slots win at once. Otherwise the victim is the channel of lowest priority, and
    // among equals the one with the smallest Serial. With priorities 128, 100, 100 and serials 1,
    // 7, 4 the last is dropped for a request of 100 or more, while a request of 99 gets null.
    al_channel *victim = nullptr;
    for (auto &ch : Slots) {
      if (ch.Handle && Ended(ch)) Release(ch);
      if (!ch.Handle) return &ch;
      if (!victim || ch.Priority < victim->Priority ||
          (ch.Priority == victim->Priority && ch.Serial < victim->Serial))
        victim = &ch;
    }
    if (!victim || victim->Priority > priority) return nullptr;
    Release(*victim);
    return victim;
  }

  // Plays or pauses the source as the channel's pause flags say.
  void ApplyPause(al_channel &ch) {
    if (ch.Held) return;
    ALint state = State(ch);
    if (ch.Paused()) {
      if (state == AL_PLAYING) alSourcePause(ch.Source);
    } else if (state == AL_PAUSED) {
      alSourcePlay(ch.Source);
    } else if (state == AL_STOPPED && ch.Stream && !ch.StreamEnded) {
      // Reached when a stream ran dry. Feed keeps refilling a paused stream but does not start it,
      // so lifting the pause has to. With nothing queued there is nothing to play yet.
      ALint queued = 0;
      alGetSourcei(ch.Source, AL_BUFFERS_QUEUED, &queued);
      if (queued > 0) alSourcePlay(ch.Source);
    }
  }

  // Sets one of the two pause flags of the busy channels that `which`
  // selects, and pauses or resumes their sources to match.
  template <class selector> void SetPause(bool al_channel::*flag, bool pause, selector which) {
    // The two flags are independent: lifting a group's pause leaves a channel silent while the
    // global flag is still set, because ApplyPause looks at both. Ended channels are released
    // instead of being flagged.
    MakeCurrent();
    for (auto &ch : Slots) {
      if (!ch.Handle || !which(ch)) continue;
      if (Ended(ch)) {
        Release(ch);
        continue;
      }
      ch.*flag = pause;
      ApplyPause(ch);
    }
  }

  void DeleteSamples() {
    for (auto &[handle, sample] : Samples) {
      if (sample.Buffer) alDeleteBuffers(1, &sample.Buffer);
      if (sample.MonoBuffer) alDeleteBuffers(1, &sample.MonoBuffer);
    }
    Samples.clear();
  }

  // Decodes the stream's next frames into buffer; false at the end (a read
  // error of the file ends the stream as well).
  bool Fill(al_channel &ch, ALuint buffer) {
    int channels = ch.Stream->Channels();
    Scratch.resize(size_t(ch.StreamFrames) * channels);
    int got = ch.Stream->Read(Scratch.data(), ch.StreamFrames);
    // Looping happens here, not in OpenAL. The short last piece of the file goes out as a buffer
    // of its own, and the next read, giving 0 frames, rewinds. If the rewound file still gives
    // nothing, the stream ends, so an empty file cannot loop forever.
    if (got == 0 && ch.Loop && ch.Stream->Rewind()) got = ch.Stream->Read(Scratch.data(), ch.StreamFrames);
    if (got == 0) {
      ch.StreamEnded = true;
      return false;
    }
    const int16_t *data = Scratch.data();
    int outChannels = channels;
    if (ch.StreamMono) {
      MonoScratch.resize(size_t(got));
      DownmixToMono(Scratch.data(), got, MonoScratch.data());
      data = MonoScratch.data();
      outChannels = 1;
    }
    alGetError();
    // The size is in bytes, two for each 16-bit value: 8820 mono frames make 17640 bytes.
    alBufferData(buffer, ch.StreamFormat, data, ALsizei(got * outChannels * 2), ch.StreamRate);
    if (alGetError() != AL_NO_ERROR) {
      // No log line: this runs on the feeder, and the log belongs to the
      // main thread. The stream just ends early.
      ch.StreamEnded = true;
      return false;
    }
    return true;
  }

  // Refills and requeues the stream's played buffers; restarts a stream that
  // ran dry.
  void Feed(al_channel &ch) {
    if (!ch.Handle || !ch.Stream) return;
    ALint processed = 0;
    alGetSourcei(ch.Source, AL_BUFFERS_PROCESSED, &processed);
    // Played buffers leave the queue in any case. Once the stream has ended they are not queued
    // again, so the queue drains, the source stops and Ended becomes true.
    while (processed-- > 0) {
      ALuint buffer = 0;
      alSourceUnqueueBuffers(ch.Source, 1, &buffer);
      if (!ch.StreamEnded && Fill(ch, buffer)) alSourceQueueBuffers(ch.Source, 1, &buffer);
    }
    if (!ch.Held && !ch.Paused() && !ch.StreamEnded && State(ch) == AL_STOPPED) ApplyPause(ch);
  }

  void FeederLoop() {
    // The lock is held for the whole pass and given up only inside wait_for. That is when callers
    // get in, and a notify on Wake cuts the 20 ms wait short.
    std::unique_lock<std::mutex> lock(AlMutex());
    while (!Quit) {
      MakeCurrent();
      for (auto &ch : Slots)
        Feed(ch);
      ++Passes;
      PassDone.notify_all();
      Wake.wait_for(lock, FEED_Period);
    }
  }

  // Opens the stream of a streamed sample on the channel and queues its
  // first buffers; negative when the file no longer opens.
  int StartStream(al_channel &ch, const al_sample &sample) {
    auto decoder = std::make_unique<sound_decoder>();
    int res = decoder->Open(sample.Path);
    if (res < 0) return res;
    // Depends on Is3D, which Play sets before this call. The format must match what Fill delivers,
    // hence one channel for a mixed-down stereo file.
    ch.StreamMono = ch.Is3D && decoder->Channels() == 2;
    ch.StreamFormat = FormatOf(ch.StreamMono ? 1 : decoder->Channels());
    ch.StreamRate = decoder->Rate();
    // BufferSize is in milliseconds: 200 at 44100 Hz gives 8820 frames. Short settings are raised
    // to 1024 frames, so 20 ms at 44100 Hz, 882 frames, becomes 1024; the upper bound is two
    // seconds.
    ch.StreamFrames =
        std::clamp(int(int64_t(ch.StreamRate) * Params.BufferSize / 1000), 1024, ch.StreamRate * 2);
    ch.StreamEnded = false;
    ch.Stream = std::move(decoder);
    // Made the first time a slot plays a stream and then kept for later ones; a first entry of 0
    // means there are none yet. On failure the array is zeroed again so that the next stream
    // retries.
    if (!ch.StreamBuffers[0]) {
      alGetError();
      alGenBuffers(STREAM_Buffers, ch.StreamBuffers);
      if (alGetError() != AL_NO_ERROR) {
        std::fill(std::begin(ch.StreamBuffers), std::end(ch.StreamBuffers), 0);
        ch.Stream.reset();
        return SOUND_ErrMemory;
      }
    }
    // Drops a loaded sound left on the source, which could not take queued buffers otherwise.
    // Source looping must be off, or OpenAL would repeat the queue and never report its buffers as
    // processed.
    alSourcei(ch.Source, AL_BUFFER, 0);
    alSourcei(ch.Source, AL_LOOPING, AL_FALSE);
    // A file shorter than the four buffers queues only as many as it fills.
    for (ALuint buffer : ch.StreamBuffers) {
      if (!Fill(ch, buffer)) break;
      alSourceQueueBuffers(ch.Source, 1, &buffer);
    }
    return SOUND_Ok;
  }

  // Common path of both play calls; a null position means a sound placed by pan, and the distances
  // are then ignored. Gives the new handle, which is above 0, or a negative error.
  int Play(int sampleHandle, int loop, int group, int start, int priority, int volume, int frequency,
           const sound_vector *position, const sound_vector *velocity, float minDistance, float maxDistance,
           int pan) {
    std::unique_lock<std::mutex> lock(AlMutex());
    if (!Open) return SOUND_ErrNotInit;
    MakeCurrent();
    // The sample is looked up before Acquire, since Acquire may cut off another channel and a bad
    // handle should not cost one.
    auto it = Samples.find(sampleHandle);
    if (it == Samples.end()) return SOUND_ErrHandle;
    const al_sample &sample = it->second;
    al_channel *slot = Acquire(priority);
    if (!slot) return SOUND_ErrNoChannel;
    al_channel &ch = *slot;
    ch.Sample = sampleHandle;
    ch.Group = group;
    ch.Priority = priority;
    ch.Volume = std::clamp(volume, 0, 100);
    ch.Is3D = position != nullptr;
    ch.Loop = loop != 0;
    ch.Held = !start;
    ch.PausedGlobal = ch.PausedGroup = false;
    if (sample.Streamed) {
      int res = StartStream(ch, sample);
      if (res < 0) {
        // The slot has no handle yet, so releasing it just leaves it free. A channel dropped to
        // make room is gone all the same.
        Release(ch);
        return res;
      }
    } else {
      // A mono sample has no MonoBuffer, its Buffer being mono already.
      ALuint buffer = ch.Is3D && sample.MonoBuffer ? sample.MonoBuffer : sample.Buffer;
      alSourcei(ch.Source, AL_BUFFER, ALint(buffer));
      alSourcei(ch.Source, AL_LOOPING, ch.Loop ? AL_TRUE : AL_FALSE);
    }
    ApplyGain(ch);
    // The wanted frequency against the sample's own rate: 22050 for a 44100 Hz sample gives 0.5,
    // an octave lower. Zero or a negative value keeps the natural pitch.
    float pitch = frequency > 0 ? std::clamp(float(frequency) / float(sample.Rate), 0.1f, 8.0f) : 1.0f;
    alSourcef(ch.Source, AL_PITCH, pitch);
    if (ch.Is3D) {
      float pos[3], vel[3] = {0, 0, 0};
      AlPosition(*position, pos);
      if (velocity) AlPosition(*velocity, vel);
      // The inverse distance model divides by the reference distance, so it must be above 0. With
      // a minimum of 10 and a rolloff of 1, a source 20 away has the gain 10 / (10 + 10) = 0.5.
      // The maximum is raised to the minimum where needed, so the clamped range stays in order.
      float nearest = minDistance > 0 ? minDistance : 0.001f;
      alSourcei(ch.Source, AL_SOURCE_RELATIVE, AL_FALSE);
      alSourcefv(ch.Source, AL_POSITION, pos);
      alSourcefv(ch.Source, AL_VELOCITY, vel);
      alSourcef(ch.Source, AL_REFERENCE_DISTANCE, nearest);
      alSourcef(ch.Source, AL_MAX_DISTANCE, std::max(maxDistance, nearest));
      alSourcef(ch.Source, AL_ROLLOFF_FACTOR, Params.RolloffFactor);
    } else {
      // Pan 0 is hard left, 50 the centre, 100 hard right, on a half circle
      // in front of the listener.
      float x = std::clamp((float(pan) - 50.0f) / 50.0f, -1.0f, 1.0f);
      // The point is always at distance 1: pan 25 gives x = -0.5 and z = -0.866. With a rolloff of
      // 0 only the direction counts, and being relative it follows the listener. The same six
      // properties are set as for a 3-D play, because the source may come from one.
      float pos[3] = {x, 0.0f, -std::sqrt(1.0f - x * x)};
      float vel[3] = {0, 0, 0};
      alSourcei(ch.Source, AL_SOURCE_RELATIVE, AL_TRUE);
      alSourcefv(ch.Source, AL_POSITION, pos);
      alSourcefv(ch.Source, AL_VELOCITY, vel);
      alSourcef(ch.Source, AL_REFERENCE_DISTANCE, 1.0f);
      alSourcef(ch.Source, AL_MAX_DISTANCE, FLT_MAX);
      alSourcef(ch.Source, AL_ROLLOFF_FACTOR, 0.0f);
    }
    Reverb.Route(ch.Source, ReverbOn && ch.Is3D);
    // Set only after everything that can fail, as a nonzero handle marks the slot as busy. The
    // count restarts at 1, not 0, for the same reason.
    ch.Handle = NextChannel;
    NextChannel = NextChannel == INT_MAX ? 1 : NextChannel + 1;
    ch.Serial = NextSerial++;
    if (start) alSourcePlay(ch.Source);
    return ch.Handle;
  }

  // Under the lock: everything back to the state before Init.
  void CloseAll() {
    // The order matters: OpenAL does not delete buffers still attached to a source, nor an effect
    // slot a source still sends to, so sources are emptied and deleted before the reverb and the
    // samples. The context has to go before its device. A partly finished Init ends here too.
    MakeCurrent();
    for (auto &ch : Slots) {
      Release(ch);
      if (ch.StreamBuffers[0]) alDeleteBuffers(STREAM_Buffers, ch.StreamBuffers);
      alDeleteSources(1, &ch.Source);
    }
    Slots.clear();
    Reverb.Destroy();
    ReverbOn = false;
    DeleteSamples();
    GroupVolume.clear();
    if (Context) {
      if (alcGetCurrentContext() == Context) alcMakeContextCurrent(nullptr);
      alcDestroyContext(Context);
    }
    if (Device) alcCloseDevice(Device);
    Context = nullptr;
    Device = nullptr;
    RenderSamples = nullptr;
    Open = false;
  }
};

openal_sound_library::openal_sound_library(device_kind kind, const char *deviceName)
    : I(std::make_unique<impl>()) {
  I->Kind = kind;
  if (deviceName) I->DeviceName = deviceName;
}

openal_sound_library::~openal_sound_library() {
  Free();
}

int openal_sound_library::Init(const sound_init_params &params) {
  // Has to come before the lock, because Free takes the same mutex and that is not recursive.
  Free();
  std::unique_lock<std::mutex> lock(AlMutex());
  I->Params = params;
  // Rates outside 8000 to 192000 are replaced, not clamped: 4000 becomes 44100.
  int rate = params.SampleRate >= 8000 && params.SampleRate <= 192000 ? params.SampleRate : 44100;
  I->Params.SampleRate = rate;
  I->Params.BufferSize = std::clamp(params.BufferSize, 20, 2000);
  const char *name = I->DeviceName.empty() ? nullptr : I->DeviceName.c_str();
  if (I->Kind == device_kind::Loopback) {
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    I->RenderSamples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") || !openLoopback || !I->RenderSamples) {
      PlatformLog(LOG_Error, "sound: OpenAL has no loopback device");
      I->RenderSamples = nullptr;
      return SOUND_ErrDevice;
    }
    I->Device = openLoopback(name);
  } else {
    I->Device = OpenSystemDevice(name);
  }
  if (!I->Device) {
    PlatformLog(LOG_Error, "sound: no audio device opens (%s)", name ? name : "default");
    I->RenderSamples = nullptr;
    return SOUND_ErrDevice;
  }
  std::vector<ALCint> attrs = {ALC_FREQUENCY, rate};
  if (I->Kind == device_kind::Loopback) {
    // This is the sample layout Render writes: two 16-bit values for each frame.
    attrs.insert(attrs.end(), {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                               ALC_SHORT_SOFT, ALC_HRTF_SOFT, ALC_FALSE});
  }
  attrs.push_back(0);
  I->Context = alcCreateContext(I->Device, attrs.data());
  if (!I->Context || !alcMakeContextCurrent(I->Context)) {
    PlatformLog(LOG_Error, "sound: the audio device gives no OpenAL context");
    I->CloseAll();
    return SOUND_ErrDevice;
  }
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alDopplerFactor(std::max(params.DopplerFactor, 0.0f));
  // The factor is the number of world units in a metre: at 100 the speed becomes 34330 units a
  // second. Zero or less leaves OpenAL's own speed.
  if (params.DistanceFactor > 0) alSpeedOfSound(343.3f * params.DistanceFactor);
  int wanted = std::clamp(params.Channels, 1, 256);
  alGetError();
  // Sources are made one at a time, so a device with fewer than wanted still gives all it has.
  for (int i = 0; i < wanted; ++i) {
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) break;
    I->Slots.emplace_back();
    I->Slots.back().Source = source;
  }
  if (I->Slots.empty()) {
    PlatformLog(LOG_Error, "sound: OpenAL gives no sources");
    I->CloseAll();
    return SOUND_ErrDevice;
  }
  if (int(I->Slots.size()) < wanted)
    PlatformLog(LOG_Error, "sound: only %d of %d channels", int(I->Slots.size()), wanted);
  I->Open = true;
  // Free has left Quit true, which would end the new loop at once. The thread waits for the lock
  // until Init returns.
  I->Quit = false;
  I->Feeder = std::thread([impl = I.get()] { impl->FeederLoop(); });
  PlatformLog(LOG_StartUp, "sound: OpenAL open, %d Hz, %d channels", rate, int(I->Slots.size()));
  return SOUND_Ok;
}

void openal_sound_library::Free() {
  {
    // The lock is given up before join, since the feeder needs it to come out of its wait and see
    // Quit. Only with the thread gone is everything closed. Calling this again, or without Init,
    // does no harm.
    std::unique_lock<std::mutex> lock(AlMutex());
    I->Quit = true;
    I->Wake.notify_all();
  }
  if (I->Feeder.joinable()) I->Feeder.join();
  std::unique_lock<std::mutex> lock(AlMutex());
  if (I->Open || I->Device) I->CloseAll();
}

int openal_sound_library::Pause(int pause) {
  std::unique_lock<std::mutex> lock(AlMutex());
  if (!I->Open) return SOUND_ErrNotInit;
  I->SetPause(&al_channel::PausedGlobal, pause != 0, [](const al_channel &) { return true; });
  return SOUND_Ok;
}

int openal_sound_library::ListenerEaxSetPreset(int preset) {
  std::unique_lock<std::mutex> lock(AlMutex());
  if (!I->Open) return SOUND_ErrNotInit;
  if (preset < 0 || preset >= SOUND_RoomPresets) return SOUND_ErrParam;
  I->MakeCurrent();
  // Without the effect extension the sound stays dry, which is no failure.
  if (!I->Reverb.SetPreset(I->Device, preset)) {
    PlatformLog(LOG_Error, "sound: no reverb on this device, the room preset is not heard");
    return SOUND_Ok;
  }
  // Play routes later 3-D channels by this flag; those already busy are connected here.
  I->ReverbOn = true;
  for (auto &ch : I->Slots)
    if (ch.Handle && ch.Is3D) I->Reverb.Route(ch.Source, true);
  return SOUND_Ok;
}

int openal_sound_library::SampleLoadFile(const char *name, int memoryFlag) {
  {
    std::unique_lock<std::mutex> lock(AlMutex());
    if (!I->Open) return SOUND_ErrNotInit;
  }
  if (!name) return SOUND_ErrParam;
  // Decoding happens outside the lock, so streams keep being fed while a
  // level loads its sounds.
  al_sample sample;
  sound_pcm pcm;
  if (memoryFlag) {
    int res = DecodeSoundFile(name, pcm);
    if (res < 0) return res;
    if (pcm.Samples.empty()) pcm.Samples.assign(size_t(pcm.Channels), 0); // one silent frame: nothing to hear
    sample.Channels = pcm.Channels;
    sample.Rate = pcm.Rate;
  } else {
    // The file is opened only to prove that it can be read and to learn its channels and rate;
    // every play opens it again by Path.
    sound_decoder check;
    int res = check.Open(name);
    if (res < 0) return res;
    sample.Streamed = true;
    sample.Path = name;
    sample.Channels = check.Channels();
    sample.Rate = check.Rate();
  }
  std::unique_lock<std::mutex> lock(AlMutex());
  // Checked a second time because the lock was free during decoding and the library may have been
  // closed meanwhile.
  if (!I->Open) return SOUND_ErrNotInit;
  I->MakeCurrent();
  if (memoryFlag) {
    // One check after all the calls is enough, since OpenAL holds the first error until it is
    // read. On failure both buffers go, including one that had loaded.
    alGetError();
    alGenBuffers(1, &sample.Buffer);
    alBufferData(sample.Buffer, FormatOf(pcm.Channels), pcm.Samples.data(),
                 ALsizei(pcm.Samples.size() * sizeof(int16_t)), pcm.Rate);
    if (pcm.Channels == 2) {
      std::vector<int16_t> mono(size_t(pcm.Frames()));
      DownmixToMono(pcm.Samples.data(), int(pcm.Frames()), mono.data());
      alGenBuffers(1, &sample.MonoBuffer);
      alBufferData(sample.MonoBuffer, AL_FORMAT_MONO16, mono.data(), ALsizei(mono.size() * sizeof(int16_t)),
                   pcm.Rate);
    }
    if (alGetError() != AL_NO_ERROR) {
      PlatformLog(LOG_Error, "sound: \"%s\" does not fit into the mixer's memory", name);
      if (sample.Buffer) alDeleteBuffers(1, &sample.Buffer);
      if (sample.MonoBuffer) alDeleteBuffers(1, &sample.MonoBuffer);
      return SOUND_ErrMemory;
    }
  }
  int handle = I->NextSample;
  I->NextSample = I->NextSample == INT_MAX ? 1 : I->NextSample + 1;
  I->Samples[handle] = std::move(sample);
  return handle;
}

int openal_sound_library::SampleUnloadAll() {
  std::unique_lock<std::mutex> lock(AlMutex());
  if (!I->Open) return SOUND_ErrNotInit;
  I->MakeCurrent();
  // Channels let go of their buffers first, because OpenAL refuses to delete a buffer in use.
  for (auto &ch : I->Slots)
    if (ch.Handle) I->Release(ch);
  I->DeleteSamples();
  return SOUND_Ok;
}

int openal_sound_library::SampleUnload(int sample) {
  std::unique_lock<std::mutex> lock(AlMutex());
  if (!I->Open) return SOUND_ErrNotInit;
  auto it = I->Samples.find(sample);
  if (it == I->Samples.end()) return SOUND_ErrHandle;
  I->MakeCurrent();
  for (auto &ch : I->Slots)
    if (ch.Handle && ch.Sample == sample) I->Release(ch);
  if (it->second.Buffer) alDeleteBuffers(1, &it->second.Buffer);
  if (it->second.MonoBuffer) alDeleteBuffers(1, &it->second.MonoBuffer);
  I->Samples.erase(it);
  return SOUND_Ok;
}

int openal_sound_library::SamplePlayEx(int sample, int loop, int group, int start, int priority, int volume,
                                       int frequency, int pan) {
  return I->Play(sample, loop, group, start, priority, volume, frequency, nullptr, nullptr, 0, 0, pan);
}

int openal_sound_library::SamplePlay3DEx(int sample, int loop, int group, int start,
                                         const sound_vector *position, const sound_vector *velocity,
                                         int priority, int volume, int frequency, float minDistance,
                                         float maxDistance) {
  // Play would take a null position for a sound without a place, so it is refused here.
  if (!position) {
    std::unique_lock<std::mutex> lock(AlMutex());
    return I->Open ? SOUND_ErrParam : SOUND_ErrNotInit;
  }
  return I->Play(sample, loop, group, start, priority, volume, frequency, position, velocity, minDistance,
                 maxDistance, 50);
}

int openal_sound_library::ChannelStop(int channel) {
  std::unique_lock<std::mutex> lock(AlMutex());
  if (!I->Open) return SOUND_ErrNotInit;
  I->MakeCurrent();
  if (al_channel *ch = I->Find(channel)) {
    I->Release(*ch);
    return SOUND_Ok;
  }
  // A channel that has ended already is stopped; one never made is not.
  return I->Issued(channel) ? SOUND_Ok : SOUND_ErrHandle;
}

int openal_sound_library::ChannelStatus(int channel) {
  std::unique_lock<std::mutex> lock(AlMutex());
  if (!I->Open) return SOUND_ErrNotInit;
  I->MakeCurrent();
  al_channel *ch = I->Find(channel);
  if (!ch) return SOUND_StatusEnded;
  // Asking for the status also frees the slot of a channel found ended; later calls with its
  // handle then no longer find it.
  if (I->Ended(*ch)) {
    I->Release(*ch);
    return SOUND_StatusEnded;
  }
  return ch->Held || ch->Paused() ? SOUND_StatusPaused : SOUND_StatusPlaying;
}

int openal_sound_library::ChannelSet3DPosition(int channel, const sound_vector *position) {
  std::unique_lock<std::mutex> lock(AlMutex());
  if (!I->Open) return SOUND_ErrNotInit;
  if (!position) return SOUND_ErrParam;
  I->MakeCurrent();
  al_channel *ch = I->Find(channel);
  if (!ch) return SOUND_ErrHandle;
  if (!ch->Is3D) return SOUND_ErrParam;
  float pos[3];
  AlPosition(*position, pos);
  alSourcefv(ch->Source, AL_POSITION, pos);
  return SOUND_Ok;
}

int openal_sound_library::ListenerSetPosition(const sound_vector *position) {
  std::unique_lock<std::mutex> lock(AlMutex());
  if (!I->Open) return SOUND_ErrNotInit;
  if (!position) return SOUND_ErrParam;
  I->MakeCurrent();
  float pos[3];
  AlPosition(*position, pos);
  alListenerfv(AL_POSITION, pos);
  return SOUND_Ok;
}

int openal_sound_library::ChannelGroupSetVolume(int group, int volume) {
  std::unique_lock<std::mutex> lock(AlMutex());
  if (!I->Open) return SOUND_ErrNotInit;
  I->MakeCurrent();
  // Kept even when no channel of the group is busy, as ApplyGain reads it for every later play.
  I->GroupVolume[group] = std::clamp(volume, 0, 100);
  for (auto &ch : I->Slots)
    if (ch.Handle && ch.Group == group) I->ApplyGain(ch);
  return SOUND_Ok;
}

int openal_sound_library::ChannelGroupStop(int group) {
  std::unique_lock<std::mutex> lock(AlMutex());
  if (!I->Open) return SOUND_ErrNotInit;
  I->MakeCurrent();
  for (auto &ch : I->Slots)
    if (ch.Handle && ch.Group == group) I->Release(ch);
  return SOUND_Ok;
}

int openal_sound_library::ChannelGroupPause(int group, int pause) {
  std::unique_lock<std::mutex> lock(AlMutex());
  if (!I->Open) return SOUND_ErrNotInit;
  I->SetPause(&al_channel::PausedGroup, pause != 0,
              [group](const al_channel &ch) { return ch.Group == group; });
  return SOUND_Ok;
}

bool openal_sound_library::Render(int16_t *out, int frames) {
  std::unique_lock<std::mutex> lock(AlMutex());
  if (!I->Open || !I->RenderSamples || !out || frames <= 0) return false;
  I->MakeCurrent();
  I->RenderSamples(I->Device, out, frames);
  return true;
}

void openal_sound_library::WaitFeederPass() {
  std::unique_lock<std::mutex> lock(AlMutex());
  if (!I->Open || !I->Feeder.joinable()) return;
  // Passes changes only under the lock, which is held here, so no pass is under way and the next
  // one counted is whole. Wake starts it without waiting out the period.
  uint64_t target = I->Passes + 1;
  I->Wake.notify_all();
  I->PassDone.wait(lock, [&] { return I->Passes >= target || I->Quit; });
}

} // namespace platform
