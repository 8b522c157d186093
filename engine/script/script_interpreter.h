#pragma once
// The Lua host: one main Lua state for the whole run, in which the interface
// script runs and the program's script interface is registered, and a
// current Lua thread of it per level, in which the level script and its
// chunks run. No Lua standard library is opened: scripts see only what the
// program registers. Scripts are Lua 5.2 source.
//
// This header is plain on purpose: the binding library is costly to
// compile, so only the few files that register or call through it include
// it.
#include <initializer_list>
#include <stdexcept>
#include <vector>

struct lua_State;

// One part of the script interface (classes, tables and functions of the
// dialog system or the game shell). A part carries the objects it binds, so
// the functions it registers reach them without globals; it must outlive
// the state it registers into.
class script_registrar {
public:
  virtual ~script_registrar() = default;
  virtual void Register(lua_State *L) = 0;
};

// A part that needs no objects: a plain function of the state.
class script_function_registrar : public script_registrar {
public:
  explicit script_function_registrar(void (*function)(lua_State *L)) : Function(function) {}
  void Register(lua_State *L) override {
    if (Function) Function(L);
  }

private:
  void (*Function)(lua_State *L);
};

// A script call that failed while Lua itself was calling into the program:
// the binding turns it into a Lua error of the calling script.
class script_error : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class script_interpreter {
public:
  // Largest script file that RunFile reads.
  static constexpr unsigned SCRIPT_MaxSize = 64u << 20;

  script_interpreter();
  ~script_interpreter();
  script_interpreter(const script_interpreter &) = delete;
  script_interpreter &operator=(const script_interpreter &) = delete;

  // Registers the script interface: the parts the layers above give (the
  // application object names them), in the order given; null parts are
  // passed over.
  void RegisterInterface(std::initializer_list<script_registrar *> parts);

  // Run a script file (read through the file layer: disk first, then the
  // named archive) or a chunk of text in the current thread, or in the main
  // state when there is none. RES_Ok when it ran; RES_Fail for a null
  // argument, a
  // file that cannot be read, a syntax error or an error while running
  // (each logged with Lua's message).
  int RunFile(const char *path, const char *archiveName = nullptr);
  int RunString(const char *chunk);

  // Makes a new thread of the main state the current one and answers it.
  // The current thread is kept alive by a reference of the registry; the
  // previous one is released (once no script runs in it any more).
  lua_State *NewThread();
  // Scripts run in the main state again.
  void ClearThread();

  // Calls the script's Ext_Name2Spr with the name, in the main state, and
  // answers its number truncated toward zero.
  int NameToSprite(const char *name);
  // Calls the global function with the four numbers, in the current thread
  // (or the main state), and answers its number truncated toward zero.
  // A failing call, a missing function or a result that is not a number is
  // logged and answers 0; when Lua itself called the code that made the
  // call, script_error is thrown instead, so the error reaches that script.
  int CallFunction(const char *function, int a, int b, int c, int d);

  lua_State *Main = nullptr;
  lua_State *Current = nullptr;

private:
  struct call_request;
  int Call(lua_State *L, call_request &request);
  int Run(const char *data, unsigned long size, const char *chunkName, const char *what);
  void Release(int reference);
  void Leave();

  int CurrentRef;           // registry reference that keeps Current alive
  int Depth = 0;            // scripts running (nested when Lua calls back into us)
  std::vector<int> Retired; // releases waiting until no script runs
};
