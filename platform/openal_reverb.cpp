/*
 * Turns a room preset number into the settings of one OpenAL reverb effect, heard through one
 * auxiliary slot. SetPreset runs Load, which on first use finds the extension's functions and
 * makes both objects; Fill then writes the preset into the effect, and attaching the effect puts
 * it into the slot. Route connects single sources to that slot. The function pointers are shared
 * by all instances and set by Load alone, so it has to succeed before Fill runs. Destroy resets
 * the object, and a later SetPreset loads afresh.
 */
#include "platform/openal_reverb.h"

#include <AL/efx-presets.h>
#include <AL/efx.h>

namespace platform {

namespace {

// Indexed directly by the preset number, so the order of the entries is part of the interface: 0
// is generic, 8 the cave, 22 underwater.
const EFXEAXREVERBPROPERTIES REVERB_Presets[SOUND_RoomPresets] = {
    EFX_REVERB_PRESET_GENERIC,    EFX_REVERB_PRESET_PADDEDCELL,    EFX_REVERB_PRESET_ROOM,
    EFX_REVERB_PRESET_BATHROOM,   EFX_REVERB_PRESET_LIVINGROOM,    EFX_REVERB_PRESET_STONEROOM,
    EFX_REVERB_PRESET_AUDITORIUM, EFX_REVERB_PRESET_CONCERTHALL,   EFX_REVERB_PRESET_CAVE,
    EFX_REVERB_PRESET_ARENA,      EFX_REVERB_PRESET_HANGAR,        EFX_REVERB_PRESET_CARPETEDHALLWAY,
    EFX_REVERB_PRESET_HALLWAY,    EFX_REVERB_PRESET_STONECORRIDOR, EFX_REVERB_PRESET_ALLEY,
    EFX_REVERB_PRESET_FOREST,     EFX_REVERB_PRESET_CITY,          EFX_REVERB_PRESET_MOUNTAINS,
    EFX_REVERB_PRESET_QUARRY,     EFX_REVERB_PRESET_PLAIN,         EFX_REVERB_PRESET_PARKINGLOT,
    EFX_REVERB_PRESET_SEWERPIPE,  EFX_REVERB_PRESET_UNDERWATER,    EFX_REVERB_PRESET_DRUGGED,
    EFX_REVERB_PRESET_DIZZY,      EFX_REVERB_PRESET_PSYCHOTIC,
};

// The extension's entry points, looked up once per process (they are the
// same for every device of the library).
LPALGENEFFECTS GenEffects;
LPALDELETEEFFECTS DeleteEffects;
LPALEFFECTI Effecti;
LPALEFFECTF Effectf;
LPALEFFECTFV Effectfv;
LPALGENAUXILIARYEFFECTSLOTS GenSlots;
LPALDELETEAUXILIARYEFFECTSLOTS DeleteSlots;
LPALAUXILIARYEFFECTSLOTI Sloti;

// Stores the pointer even when it is null; the result lets Load chain the lookups with && and stop
// at the first name the library lacks.
template <class fn> bool Get(fn &out, const char *name) {
  out = reinterpret_cast<fn>(alGetProcAddress(name));
  return out != nullptr;
}

// The effect's type must be set already, as the parameter names of the two types are not
// interchangeable. The standard type takes a subset: low-frequency gain and decay, panning, echo,
// modulation and the reference frequencies are dropped.
void Fill(ALuint effect, bool eax, const EFXEAXREVERBPROPERTIES &p) {
  if (eax) {
    Effectf(effect, AL_EAXREVERB_DENSITY, p.flDensity);
    Effectf(effect, AL_EAXREVERB_DIFFUSION, p.flDiffusion);
    Effectf(effect, AL_EAXREVERB_GAIN, p.flGain);
    Effectf(effect, AL_EAXREVERB_GAINHF, p.flGainHF);
    Effectf(effect, AL_EAXREVERB_GAINLF, p.flGainLF);
    Effectf(effect, AL_EAXREVERB_DECAY_TIME, p.flDecayTime);
    Effectf(effect, AL_EAXREVERB_DECAY_HFRATIO, p.flDecayHFRatio);
    Effectf(effect, AL_EAXREVERB_DECAY_LFRATIO, p.flDecayLFRatio);
    Effectf(effect, AL_EAXREVERB_REFLECTIONS_GAIN, p.flReflectionsGain);
    Effectf(effect, AL_EAXREVERB_REFLECTIONS_DELAY, p.flReflectionsDelay);
    Effectfv(effect, AL_EAXREVERB_REFLECTIONS_PAN, p.flReflectionsPan);
    Effectf(effect, AL_EAXREVERB_LATE_REVERB_GAIN, p.flLateReverbGain);
    Effectf(effect, AL_EAXREVERB_LATE_REVERB_DELAY, p.flLateReverbDelay);
    Effectfv(effect, AL_EAXREVERB_LATE_REVERB_PAN, p.flLateReverbPan);
    Effectf(effect, AL_EAXREVERB_ECHO_TIME, p.flEchoTime);
    Effectf(effect, AL_EAXREVERB_ECHO_DEPTH, p.flEchoDepth);
    Effectf(effect, AL_EAXREVERB_MODULATION_TIME, p.flModulationTime);
    Effectf(effect, AL_EAXREVERB_MODULATION_DEPTH, p.flModulationDepth);
    Effectf(effect, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, p.flAirAbsorptionGainHF);
    Effectf(effect, AL_EAXREVERB_HFREFERENCE, p.flHFReference);
    Effectf(effect, AL_EAXREVERB_LFREFERENCE, p.flLFReference);
    Effectf(effect, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, p.flRoomRolloffFactor);
    Effecti(effect, AL_EAXREVERB_DECAY_HFLIMIT, p.iDecayHFLimit);
    return;
  }
  Effectf(effect, AL_REVERB_DENSITY, p.flDensity);
  Effectf(effect, AL_REVERB_DIFFUSION, p.flDiffusion);
  Effectf(effect, AL_REVERB_GAIN, p.flGain);
  Effectf(effect, AL_REVERB_GAINHF, p.flGainHF);
  Effectf(effect, AL_REVERB_DECAY_TIME, p.flDecayTime);
  Effectf(effect, AL_REVERB_DECAY_HFRATIO, p.flDecayHFRatio);
  Effectf(effect, AL_REVERB_REFLECTIONS_GAIN, p.flReflectionsGain);
  Effectf(effect, AL_REVERB_REFLECTIONS_DELAY, p.flReflectionsDelay);
  Effectf(effect, AL_REVERB_LATE_REVERB_GAIN, p.flLateReverbGain);
  Effectf(effect, AL_REVERB_LATE_REVERB_DELAY, p.flLateReverbDelay);
  Effectf(effect, AL_REVERB_AIR_ABSORPTION_GAINHF, p.flAirAbsorptionGainHF);
  Effectf(effect, AL_REVERB_ROOM_ROLLOFF_FACTOR, p.flRoomRolloffFactor);
  Effecti(effect, AL_REVERB_DECAY_HFLIMIT, p.iDecayHFLimit);
}

} // namespace

bool openal_reverb::Load(ALCdevice *device) {
  if (Loaded) return true;
  if (!device || !alcIsExtensionPresent(device, "ALC_EXT_EFX")) return false;
  if (!Get(GenEffects, "alGenEffects") || !Get(DeleteEffects, "alDeleteEffects") ||
      !Get(Effecti, "alEffecti") || !Get(Effectf, "alEffectf") || !Get(Effectfv, "alEffectfv") ||
      !Get(GenSlots, "alGenAuxiliaryEffectSlots") || !Get(DeleteSlots, "alDeleteAuxiliaryEffectSlots") ||
      !Get(Sloti, "alAuxiliaryEffectSloti"))
    return false;
  // OpenAL keeps an error until it is read, so an old one is cleared here; otherwise it would be
  // taken for a failure of the two calls below.
  alGetError();
  GenEffects(1, &Effect);
  GenSlots(1, &EffectSlot);
  if (alGetError() != AL_NO_ERROR) {
    Destroy();
    return false;
  }
  // Support for the richer type is found by trying it: a refused type raises an error, and the
  // standard reverb is tried next. EaxReverb then tells Fill which parameter set to write.
  Effecti(Effect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
  EaxReverb = alGetError() == AL_NO_ERROR;
  if (!EaxReverb) {
    Effecti(Effect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
    if (alGetError() != AL_NO_ERROR) {
      Destroy();
      return false;
    }
  }
  Loaded = true;
  return true;
}

bool openal_reverb::SetPreset(ALCdevice *device, int preset) {
  if (preset < 0 || preset >= SOUND_RoomPresets || !Load(device)) return false;
  Fill(Effect, EaxReverb, REVERB_Presets[preset]);
  // The slot copies the effect's settings when the effect is (re)attached.
  Sloti(EffectSlot, AL_EFFECTSLOT_EFFECT, ALint(Effect));
  return alGetError() == AL_NO_ERROR;
}

// Uses send 0 without a filter. Switching off matters for reused sources, since the send would
// otherwise survive from the channel before.
void openal_reverb::Route(ALuint source, bool on) const {
  if (!Loaded) return;
  alSource3i(source, AL_AUXILIARY_SEND_FILTER, on ? ALint(EffectSlot) : AL_EFFECTSLOT_NULL, 0,
             AL_FILTER_NULL);
}

// Works on a half-made object too, as after a failed Load: names still 0 are skipped.
void openal_reverb::Destroy() {
  if (EffectSlot && DeleteSlots) DeleteSlots(1, &EffectSlot);
  if (Effect && DeleteEffects) DeleteEffects(1, &Effect);
  EffectSlot = Effect = 0;
  Loaded = EaxReverb = false;
}

} // namespace platform
