#pragma once
// Opening the sound device without the libraries' noise. ALSA and OpenAL
// Soft print their errors straight onto the terminal (stderr): on a machine
// without a sound card that is a dozen lines about a device that is not
// there, before the game goes on in silence. So the device is opened with
// stderr caught; what the libraries said goes to the log, and onto the
// terminal only where it tells the player something: when the device opened
// (their warnings), or when the machine has a sound output and it failed.
#include <string>

namespace platform {

// Catches everything written to stderr (file descriptor 2) by the whole
// process, from construction until Finish or destruction; stderr is then
// what it was before. When stderr cannot be redirected (it is closed, or no
// temporary file can be made) nothing is caught and output goes on as usual.
class stderr_capture {
public:
  stderr_capture();
  // Restores stderr; what was caught and not taken is dropped.
  ~stderr_capture();
  stderr_capture(const stderr_capture &) = delete;
  stderr_capture &operator=(const stderr_capture &) = delete;

  // Restores stderr and answers what was written to it meanwhile (empty on
  // later calls).
  std::string Finish();

private:
  int Saved = -1; // the stderr to go back to
  int File = -1;  // where the output goes meanwhile
};

// Where a sound output of the machine shows itself: an ALSA playback device
// (DeviceDir/snd/pcmC<card>D<device>p), the OSS device (DeviceDir/dsp), or a
// PulseAudio or PipeWire server (its socket in the runtime directory, or a
// server named by PULSE_SERVER).
struct sound_output_places {
  std::string DeviceDir = "/dev";
  std::string RuntimeDir;  // the user's runtime directory; empty: none known
  std::string PulseServer; // PULSE_SERVER; empty: not set
};

// The places of this machine and user (XDG_RUNTIME_DIR, else
// /run/user/<uid>; PULSE_SERVER).
sound_output_places SystemSoundOutputPlaces();

// Whether any of the places shows a sound output. It need not work: this
// only tells a machine without any from one whose output failed.
bool SoundOutputPresent(const sound_output_places &places);

} // namespace platform
