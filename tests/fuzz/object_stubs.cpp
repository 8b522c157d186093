// What the object type and world object records reach for beyond their
// readers, for their fuzzers and seed writer: no sound device, no script and no window
// (reading a record plays nothing, calls no worker and opens no display).
#include "engine/audio/audio_system.h"
#include "engine/script/script_interpreter.h"
#include "platform/sound_library.h"

struct SDL_Window;
namespace platform {
class display;
display *CreateSdlDisplay(SDL_Window *, bool) {
  return nullptr;
}
sound_library *TheSoundLibrary() {
  return nullptr;
}
} // namespace platform

int audio_system::Play3D(const sound_record *, fixed, fixed, fixed, int, bool,
                         const platform::sound_vector *) {
  return platform::SOUND_ErrNotInit;
}
int script_interpreter::CallFunction(const char *, int, int, int, int) {
  return 0;
}
