// The shell part of the script interface: the class game_shell and the
// global functions.
#include "frontend/script/script_interface.h"
#include "frontend/script/script_refs.h"
#include "frontend/shell/game_shell.h"
#include "world/objects/native_workers.h"

#include <luabind/luabind.hpp>
#include <luabind/tag_function.hpp>

#include <string>

using namespace script_refs;

namespace {

game_shell &Live(const shell_ref &r) {
  if (game_shell *shell = r.Host->Shell()) return *shell;
  throw script_misuse("there is no game shell");
}

int AddSprite(const shell_ref &r, const std::string &name, int flags) {
  return Live(r).AddSprite(name.c_str(), flags);
}
int AddSprites(const shell_ref &r, const std::string &name, int flags, int n) {
  return Live(r).AddSprites(name.c_str(), flags, n);
}
int CreateSpriteFromTemplate(const shell_ref &r, int index, int w, int h) {
  return Live(r).CreateSpriteFromTemplate(index, w, h);
}
int CreateSpriteFromSprites(const shell_ref &r, int a, int b, int x, int y) {
  return Live(r).CreateSpriteFromSprites(a, b, x, y);
}
int LoadSprites(const shell_ref &r) {
  return Live(r).LoadSprites();
}
int AddSound(const shell_ref &r, const std::string &name, int category) {
  return Live(r).AddSound(name.c_str(), category);
}
int LoadSounds(const shell_ref &r) {
  return Live(r).LoadSounds();
}
int PlaySound(const shell_ref &r, int id) {
  return Live(r).PlaySound(id);
}
int PlayMusic(const shell_ref &r, int id) {
  return Live(r).PlayMusic(id);
}
int LoadFont(const shell_ref &r, const std::string &name, int spacing, int lineHeight) {
  return Live(r).LoadFont(name.c_str(), spacing, lineHeight);
}

// A native worker on the running world; 0 without one.
template <native_worker Which> auto Worker(script_host *host) {
  return luabind::tag_function<int(int, int, int, int)>([host](int subject, int event, int a, int b) {
    game_shell *shell = host->Shell();
    game_session *session = shell ? shell->Session() : nullptr;
    world *w = session ? session->World() : nullptr;
    return w ? CallNativeWorker(Which, *w, subject, event, a, b) : 0;
  });
}

} // namespace

void shell_script_interface::Register(lua_State *L) {
  using namespace luabind;
  module(L)[class_<shell_ref>("game_shell")
                .def("AddSprite", &AddSprite)
                .def("AddSprites", &AddSprites)
                .def("CreateSpriteFromTemplate", &CreateSpriteFromTemplate)
                .def("CreateSpriteFromSprites", &CreateSpriteFromSprites)
                .def("LoadSprites", &LoadSprites)
                .def("AddSound", &AddSound)
                .def("LoadSounds", &LoadSounds)
                .def("PlaySound", &PlaySound)
                .def("PlayMusic", &PlayMusic)
                .def("LoadFont", &LoadFont)];

  script_host *host = &Host;
  dialog_system *dialogs = &Dialogs;
  object g = globals(L);
  g["GetShell"] = make_function(L, tag_function<object(lua_State *)>([host](lua_State *S) {
                                  return host->Shell() ? object(S, shell_ref{host}) : object();
                                }));
  g["GetDialogs"] = make_function(L, tag_function<object(lua_State *)>([dialogs](lua_State *S) {
                                    return object(S, dialogs_ref{dialogs});
                                  }));
  // The second string is not used; both must be strings. The level's
  // outcome is the shell's to show.
  g["StartLevel"] = make_function(L, tag_function<void(const std::string &, const std::string &)>(
                                         [host](const std::string &level, const std::string &) {
                                           game_shell *shell = host->Shell();
                                           if (!shell) throw script_misuse("there is no game shell");
                                           shell->StartLevel(level.c_str());
                                         }));
  g["ExitProgramm"] = make_function(L, tag_function<void()>([host] { host->ExitProgram(); }));
  g["wrk_GunFlash"] = make_function(L, Worker<native_worker::GunFlash>(host));
  g["wrk_Explosion"] = make_function(L, Worker<native_worker::Explosion>(host));
  g["wrk_AmmoBox"] = make_function(L, Worker<native_worker::AmmoBox>(host));
  g["wrk_Jeep"] = make_function(L, Worker<native_worker::Jeep>(host));
}
