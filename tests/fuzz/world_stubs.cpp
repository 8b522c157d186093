// What the world reaches for beyond its records, for the world fuzzers and
// their seed writer: no music and no level script (reading a world state,
// an object table or a type library plays nothing and runs no script).
#include "engine/audio/audio_system.h"
#include "engine/result.h"
#include "engine/script/script_interpreter.h"

int audio_system::PlayMusic(const sound_record *, int, bool) {
  return 0;
}
int audio_system::StopChannel(int) {
  return RES_Ok;
}
lua_State *script_interpreter::NewThread() {
  return nullptr;
}
void script_interpreter::ClearThread() {}
int script_interpreter::RunFile(const char *, const char *) {
  return RES_Fail;
}
// A path step off the grid shows no box.
namespace platform {
void SystemMessageBox(const char *, const char *) {}
} // namespace platform
