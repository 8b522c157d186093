// What the object type, world object and unit control records reach for
// beyond their readers, for their fuzzers and seed writers: no sound device,
// no script, no message boxes and no window (reading a record plays nothing,
// calls no worker, loads no level, shows nothing and opens no display).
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
