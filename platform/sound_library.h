#pragma once
// The sound library: every sound of the program goes through this one
// interface. Handles are ints: one per loaded sample, one per started
// channel; a negative value means failure. Channel group 1 holds the sound
// effects, group 2 the music. Volumes are 0 to 100, pan 50 is the centre,
// positions and distances are floats in world units.
//
// Backends: OpenAL Soft (a real device or a loopback device for tests) and a
// silent one that loads nothing audible but keeps handles valid and records
// its calls. CreateSoundLibrary picks one; its automatic choice falls back
// to the silent backend when no audio device opens.
#include <cstdint>
#include <memory>

namespace platform {

// Results. Every failure is negative; success is 0 or a positive handle.
enum : int {
  SOUND_Ok = 0,
  SOUND_ErrNotInit = -1,   // Init has not succeeded, or Free was called
  SOUND_ErrHandle = -2,    // no such sample or channel
  SOUND_ErrNoFile = -3,    // the sound file cannot be opened
  SOUND_ErrFormat = -4,    // the file holds no sound the library can play
  SOUND_ErrNoChannel = -5, // every channel is busy with a higher priority
  SOUND_ErrDevice = -6,    // the audio device cannot be opened or used
  SOUND_ErrParam = -7,     // an argument out of range (null pointer ...)
  SOUND_ErrMemory = -8,    // the sound is too long to be held in memory
};

// ChannelStatus answers. Playing and paused channels are "busy"; anything
// else has ended (a handle that ended long ago, or was never issued, answers
// SOUND_StatusEnded as well).
enum : int {
  SOUND_StatusEnded = 0,
  SOUND_StatusPlaying = 1,
  SOUND_StatusPaused = 2,
};

// Room reverb presets of ListenerEaxSetPreset: 0 to SOUND_RoomPresets - 1.
constexpr int SOUND_RoomPresets = 26;

// Channel groups the program uses.
enum : int {
  SOUND_GroupEffects = 1,
  SOUND_GroupMusic = 2,
};

// The parameter block of Init, in the order the program fills it.
struct sound_init_params {
  intptr_t Window = 0;         // the main window (unused by these backends)
  int Device = 0;              // output device, 0 the system's default
  int SampleRate = 44100;      // mixing rate in Hz
  int BitsPerSample = 16;      // mixing sample size
  int Channels = 32;           // channels that may play at once
  int UseHW3D = 1;             // accepted, the mixer is always software
  int UseHW2D = 1;             // accepted, the mixer is always software
  int UseAlg = 0;              // 3-D algorithm, 0 the mixer's default
  int BufferSize = 200;        // milliseconds of sound in each stream buffer
  int ListenerMode = 0;        // accepted, unused
  float DistanceFactor = 1.0f; // world units per metre
  float RolloffFactor = 1.0f;  // strength of the fall-off with distance
  float DopplerFactor = 1.0f;  // strength of the Doppler shift
};

// A position or velocity in world units (raw fixed / 256): x to the east,
// y to the south, z up.
struct sound_vector {
  float X = 0, Y = 0, Z = 0;
};

class sound_library {
public:
  virtual ~sound_library() = default;

  // Short name of the backend in use ("openal", "silent").
  virtual const char *BackendName() const = 0;

  // Opens the library; 0, or negative when it cannot be opened.
  virtual int Init(const sound_init_params &params) = 0;
  // Closes the library: every channel ends, every sample goes. Later calls
  // fail until the next Init. Harmless when not open.
  virtual void Free() = 0;
  // 1 pauses every busy channel, 0 resumes the channels it paused.
  virtual int Pause(int pause) = 0;
  // Room reverb preset of the listener (the classic environment numbers,
  // 0 generic ... 16 city ... 25 psychotic); the 3-D channels are heard in
  // that room. Where the mixer has no reverb, the sound stays dry.
  virtual int ListenerEaxSetPreset(int preset) = 0;

  // Loads a sound file (WAV, OGG Vorbis ...), named the program's way
  // ("data\Music\Track1.ogg", any letter case). memoryFlag 1 decodes it whole
  // into memory, 0 keeps only the file name and streams it from the file on
  // every play. Answers the sample handle.
  virtual int SampleLoadFile(const char *name, int memoryFlag) = 0;
  // Ends every channel and releases every sample.
  virtual int SampleUnloadAll() = 0;
  // Ends the channels playing the sample and releases it; SOUND_ErrHandle
  // for a handle that holds no sample.
  virtual int SampleUnload(int sample) = 0;

  // Starts a sample without position: answers the channel handle. start 0
  // prepares the channel without starting it (it answers paused).
  // frequency 0 plays at the sample's own rate. When every channel is busy,
  // the busy channel of the lowest priority (the oldest among equals) is
  // dropped, provided its priority is not above the new one's.
  virtual int SamplePlayEx(int sample, int loop, int group, int start, int priority, int volume,
                           int frequency, int pan) = 0;
  // Starts a sample at a world position; its loudness falls with the
  // listener distance between minDistance and maxDistance (full loudness
  // nearer than the minimum, no further fall beyond the maximum). velocity
  // may be null.
  virtual int SamplePlay3DEx(int sample, int loop, int group, int start, const sound_vector *position,
                             const sound_vector *velocity, int priority, int volume, int frequency,
                             float minDistance, float maxDistance) = 0;

  virtual int ChannelStop(int channel) = 0;
  virtual int ChannelStatus(int channel) = 0;
  virtual int ChannelSet3DPosition(int channel, const sound_vector *position) = 0;
  virtual int ListenerSetPosition(const sound_vector *position) = 0;

  // Volume 0 to 100 of a group: every channel of the group, playing or
  // started later, uses it (on top of its own volume).
  virtual int ChannelGroupSetVolume(int group, int volume) = 0;
  virtual int ChannelGroupStop(int group) = 0;
  // 1 pauses the busy channels of the group, 0 resumes them.
  virtual int ChannelGroupPause(int group, int pause) = 0;
};

enum class sound_backend {
  Automatic, // OpenAL on the system's device; silent when no device opens
  OpenAL,    // OpenAL on the system's device; Init fails without one
  Loopback,  // OpenAL on a loopback device that only renders on request
  Silent,    // no output at all
};

// Makes a library of the given kind (not yet open). deviceName picks the
// OpenAL output device by name, null for the default one.
std::unique_ptr<sound_library> CreateSoundLibrary(sound_backend kind, const char *deviceName = nullptr);

// The library the program plays through, for code that has no owner at
// hand (window activation pauses and resumes all sound). The owner installs
// it after making it and removes it (null) before destroying it. Null when
// there is none: callers check.
sound_library *TheSoundLibrary();
void SetTheSoundLibrary(sound_library *library);

} // namespace platform
