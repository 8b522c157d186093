#pragma once
// The script interface of the front-end: the dialog classes, the game shell,
// the global functions and the tables WorkFunction and System, as the
// interface script sees them. Two parts, registered once before any script
// runs, the dialog part first: each carries the objects it binds, so
// nothing it registers reaches the program through a global.
//
// Scripts never hold the program's objects themselves: every item, the
// dialog system and the shell reach Lua as small references that are
// looked up again at each use. A reference to an item that is gone (a
// script kept it after deleting it) raises a script error instead of
// touching freed memory, as do wrong argument counts and kinds; none of
// them reaches the program or ends the process.
//
// This header is plain: the binding library's headers stay in the .cpp
// files of this folder.
#include "engine/script/script_interpreter.h"

class dialog_system;
class game_shell;

// What the scripts reach of the application: the shell (which the program
// makes after the interface is registered), the display size and the exit.
class script_host {
public:
  virtual ~script_host() = default;
  // Null until the program has made the shell, and again once it is gone.
  virtual game_shell *Shell() = 0;
  virtual int ScreenWidth() = 0;
  virtual int ScreenHeight() = 0;
  // Closes the main window: the message loop ends and the program shuts
  // down in order.
  virtual void ExitProgram() = 0;
};

// The dialog classes (dialog_system, dialog_item, di_static, di_button,
// di_ext_button, di_text, di_edit) and the tables WorkFunction and System.
class dialog_script_interface : public script_registrar {
public:
  dialog_script_interface(dialog_system &dialogs, script_host &host) : Dialogs(dialogs), Host(host) {}
  void Register(lua_State *L) override;

private:
  dialog_system &Dialogs;
  script_host &Host;
};

// The class game_shell and the globals GetShell, GetDialogs, StartLevel,
// ExitProgramm and the native workers wrk_GunFlash, wrk_Explosion,
// wrk_AmmoBox and wrk_Jeep.
class shell_script_interface : public script_registrar {
public:
  shell_script_interface(dialog_system &dialogs, script_host &host) : Dialogs(dialogs), Host(host) {}
  void Register(lua_State *L) override;

private:
  dialog_system &Dialogs;
  script_host &Host;
};

// The names of the table WorkFunction, in the order the interface lists
// them; MM_Options and MM_Credits name one function.
constexpr int SCRIPT_WorkFunctionNames = 58;
extern const char *const ScriptWorkFunctionNames[SCRIPT_WorkFunctionNames];
