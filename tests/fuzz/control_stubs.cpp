// What unit control's records reach for beyond the readers, for its fuzzers
// and their seed writer: no sound device, no script, no window and no
// message boxes, no real display (reading a record plays nothing, calls no worker and shows
// nothing).
#include "engine/audio/audio_system.h"
#include "engine/script/script_interpreter.h"
#include "platform/message_box.h"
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
void SystemMessageBox(const char *, const char *) {}
} // namespace platform

int audio_system::Play3D(const sound_record *, fixed, fixed, fixed, int, bool,
                         const platform::sound_vector *) {
  return platform::SOUND_ErrNotInit;
}
int script_interpreter::CallFunction(const char *, int, int, int, int) {
  return 0;
}
