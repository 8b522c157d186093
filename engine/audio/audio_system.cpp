/*
 * Opens the sound library for the object's lifetime, installs it as the shared one and plays sound
 * records through it. Music has one remembered channel, so a new track replaces the old; a 3D
 * sound's channel is only returned, and the caller keeps it for StopChannel. Volumes are read from
 * the settings at each start.
 */
#include "engine/audio/audio_system.h"

#include "engine/audio/sound_list.h"
#include "engine/config/config.h"
#include "engine/result.h"
#include "platform/sound_library.h"

namespace {

// A null record or a category that is not found gives priority 0.
int Priority(const sound_record *r) {
  const sound_category *c = r ? SoundCategory(r->Category) : nullptr;
  return c ? c->Priority : 0;
}

} // namespace

audio_system::audio_system(std::unique_ptr<platform::sound_library> library, intptr_t window,
                           const config *settings)
    : Lib(std::move(library)), Settings(settings) {
  Open(window);
}

int audio_system::SoundVolume() const {
  return Settings ? Settings->SoundVolumeUsed() : 100;
}

int audio_system::MusicVolume() const {
  return Settings ? Settings->MusicVolumeUsed() : 100;
}

void audio_system::Open(intptr_t window) {
  platform::sound_init_params params;
  params.Window = window;
  // The block the game has always opened the library with.
  params.Device = 0;
  params.SampleRate = 44100;
  params.BitsPerSample = 16;
  params.Channels = 32;
  params.UseHW3D = 1;
  params.UseHW2D = 1;
  params.UseAlg = 0;
  params.BufferSize = 200;
  params.ListenerMode = 0;
  params.DistanceFactor = 1.0f;
  params.RolloffFactor = 1.0f;
  params.DopplerFactor = 1.0f;
  // After a failed Init the library is freed but the object stays installed, and later play and
  // stop calls still go to it.
  if (Lib->Init(params) < 0)
    Lib->Free();
  else
    Lib->ListenerEaxSetPreset(AUDIO_EaxPreset);
  platform::SetTheSoundLibrary(Lib.get());
}

audio_system::~audio_system() {
  // Cleared only while it is still this library, so one installed since is left alone; otherwise
  // the shared pointer would outlive Lib.
  if (platform::TheSoundLibrary() == Lib.get()) platform::SetTheSoundLibrary(nullptr);
  Lib->Free();
}

int audio_system::PlayMusic(const sound_record *record, int group, bool loop) {
  if (MusicChannel != 0) Lib->ChannelStop(MusicChannel);
  // A null record is passed on as sample -1, after the old track has already been stopped.
  MusicChannel = Lib->SamplePlayEx(record ? record->Sample : -1, loop ? 1 : 0, group, 1, Priority(record),
                                   MusicVolume(), 0, 50);
  return MusicChannel;
}

int audio_system::Play3D(const sound_record *record, fixed x, fixed y, fixed z, int group, bool loop,
                         const platform::sound_vector *velocity) {
  const sound_category *c = record ? SoundCategory(record->Category) : nullptr;
  platform::sound_vector at;
  // Raw holds 256 steps to the unit, so a Raw of 384 becomes 1.5.
  at.X = static_cast<float>(x.Raw) / 256.0f;
  at.Y = static_cast<float>(y.Raw) / 256.0f;
  at.Z = static_cast<float>(z.Raw) / 256.0f;
  return Lib->SamplePlay3DEx(record ? record->Sample : -1, loop ? 1 : 0, group, 1, &at, velocity,
                             Priority(record), SoundVolume(), 0, c ? c->MinDistance : 0.0f,
                             c ? c->MaxDistance : 0.0f);
}

int audio_system::StopChannel(int channel) {
  return Lib->ChannelStop(channel) < 0 ? RES_Fail : RES_Ok;
}
