// What unit control's records reach for beyond the readers, for its fuzzers
// and their seed writer: no sound device, no script, no message boxes and
// no real display (reading a record plays nothing, calls no worker, loads no
// level and shows nothing).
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
int audio_system::PlayMusic(const sound_record *, int, bool) {
  return platform::SOUND_ErrNotInit;
}
int audio_system::StopChannel(int) {
  return 0;
}
int script_interpreter::CallFunction(const char *, int, int, int, int) {
  return 0;
}
int script_interpreter::RunFile(const char *, const char *) {
  return 0;
}
lua_State *script_interpreter::NewThread() {
  return nullptr;
}
void script_interpreter::ClearThread() {}
