#include "engine/script/script_interpreter.h"

#include "engine/files/file_stream.h"
#include "engine/log/log.h"
#include "engine/result.h"
#include "engine/script/script_binding.h"

#include <lua.hpp>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Lua's error value as text.
std::string ErrorText(lua_State *L) {
  // Null when the error value is neither a string nor a number, for instance a table or nil;
  // building a std::string from null would be undefined.
  const char *msg = lua_tostring(L, -1);
  return msg ? msg : "(error object is not a string)";
}

int TruncateNumber(lua_Number v) {
  // NaN and out-of-range values are sorted out first because casting them to int is undefined. So
  // 2.9 gives 2, -2.9 gives -2 and 1e10 gives INT_MAX.
  if (std::isnan(v)) return 0;
  if (v >= static_cast<lua_Number>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<lua_Number>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v); // toward zero
}

// Makes a thread and takes a registry reference on it, under protection so
// that running out of memory is an error result, not a panic.
int NewThreadProtected(lua_State *L) {
  // Points at a local of NewThread. It is written only after both Lua calls succeed, so an error
  // leaves LUA_NOREF there.
  int *ref = static_cast<int *>(lua_touserdata(L, 1));
  lua_newthread(L);
  *ref = luaL_ref(L, LUA_REGISTRYINDEX);
  return 0;
}

} // namespace

// One call of a global function: its name and either a string or four
// numbers as arguments.
struct script_interpreter::call_request {
  // Borrowed, like Text: the request sits on the caller's stack and is used only while Call runs.
  const char *Function;
  const char *Text; // the string argument when IsText
  bool IsText;
  int Numbers[4];

  // Runs inside lua_pcall: looking the function up, pushing the arguments
  // and the call itself are all protected.
  static int Protected(lua_State *L) {
    const call_request *r = static_cast<const call_request *>(lua_touserdata(L, 1));
    // A missing global is pushed as nil; calling it raises an error that the surrounding lua_pcall
    // catches.
    lua_getglobal(L, r->Function);
    if (r->IsText) {
      lua_pushstring(L, r->Text);
      lua_call(L, 1, 1);
    } else {
      for (int n : r->Numbers)
        lua_pushnumber(L, n);
      // Exactly one result is asked for, so a function that returns nothing yields nil, which Call
      // reports as not a number.
      lua_call(L, 4, 1);
    }
    return 1;
  }
};

// With LUA_NOREF the first Release has nothing to do. If the state cannot be created, Main stays
// null and the public methods test for that.
script_interpreter::script_interpreter() : CurrentRef(LUA_NOREF) {
  Main = luaL_newstate();
  if (!Main) {
    LogPrint(LOG_Error, "script_interpreter : cannot create the Lua state");
    return;
  }
  OpenScriptBinding(Main);
}

script_interpreter::~script_interpreter() {
  if (Main) lua_close(Main); // every thread goes with it
  Main = nullptr;
  Current = nullptr;
}

void script_interpreter::RegisterInterface(std::initializer_list<script_registrar *> parts) {
  if (!Main) return;
  for (script_registrar *registrar : parts) {
    if (!registrar) continue;
    int top = lua_gettop(Main);
    registrar->Register(Main);
    lua_settop(Main, top);
  }
}

void script_interpreter::Release(int reference) {
  if (reference == LUA_NOREF || !Main) return;
  if (Depth > 0)
    Retired.push_back(reference); // a script may still run in that thread
  else
    luaL_unref(Main, LUA_REGISTRYINDEX, reference);
}

// Pairs with each ++Depth. Only the outermost return, from 1 to 0, drops the parked references; a
// nested one, from 2 to 1, leaves them because the outer script may be running in such a thread.
void script_interpreter::Leave() {
  if (--Depth > 0) return;
  for (int reference : Retired)
    luaL_unref(Main, LUA_REGISTRYINDEX, reference);
  Retired.clear();
}

lua_State *script_interpreter::NewThread() {
  if (!Main) return nullptr;
  int ref = LUA_NOREF;
  int top = lua_gettop(Main);
  lua_pushcfunction(Main, NewThreadProtected);
  lua_pushlightuserdata(Main, &ref);
  if (lua_pcall(Main, 1, 0, 0) != LUA_OK || ref == LUA_NOREF || ref == LUA_REFNIL) {
    LogPrint(LOG_Error, "script_interpreter::NewThread : %s", ErrorText(Main).c_str());
    lua_settop(Main, top);
    return nullptr;
  }
  lua_settop(Main, top);
  // The old thread is given up only now, so a failed NewThread leaves the previous one current.
  Release(CurrentRef);
  // Fetches the thread's pointer through its reference. The stack copy can be popped at once,
  // since the registry entry keeps the thread from being collected.
  lua_rawgeti(Main, LUA_REGISTRYINDEX, ref);
  Current = lua_tothread(Main, -1);
  lua_pop(Main, 1);
  CurrentRef = ref;
  return Current;
}

void script_interpreter::ClearThread() {
  Release(CurrentRef);
  CurrentRef = LUA_NOREF;
  Current = nullptr;
}

int script_interpreter::Run(const char *data, unsigned long size, const char *chunkName, const char *what) {
  // Chosen once, because the script may change Current while it runs and the error text and stack
  // top belong to the state it started in.
  lua_State *L = Current ? Current : Main;
  int top = lua_gettop(L);
  int status = luaL_loadbuffer(L, data, size, chunkName);
  if (status == LUA_OK) {
    // Loading only compiles and runs no script, so Depth covers just the call.
    ++Depth;
    status = lua_pcall(L, 0, 0, 0);
    Leave();
  }
  if (status != LUA_OK) LogPrint(LOG_Error, "script_interpreter::%s : %s", what, ErrorText(L).c_str());
  lua_settop(L, top); // L stays valid: its release waits for Depth 0
  return status == LUA_OK ? RES_Ok : RES_Fail;
}

int script_interpreter::RunFile(const char *path, const char *archiveName) {
  if (!path || !Main) return RES_Fail;
  file_stream *file = FileOpen(path, archiveName, FILE_Anywhere);
  if (!file) {
    LogPrint(LOG_Error, "script_interpreter::RunFile : cannot open %s", path);
    return RES_Fail;
  }
  const unsigned size = FileSize(file);
  std::vector<char> text;
  bool read = size <= SCRIPT_MaxSize;
  if (read) {
    text.resize(size);
    // An empty file skips the read and runs as an empty chunk, which succeeds.
    read = size == 0 || FileRead(file, text.data(), size);
  }
  FileClose(file);
  if (!read) {
    LogPrint(LOG_Error, "script_interpreter::RunFile : cannot read %s (%u bytes)", path, size);
    return RES_Fail;
  }
  // The leading @ tells Lua that the rest is a file name, which it then shows in its messages.
  const std::string chunkName = std::string("@") + path;
  return Run(text.data(), size, chunkName.c_str(), "RunFile");
}

int script_interpreter::RunString(const char *chunk) {
  if (!chunk || !Main) return RES_Fail;
  return Run(chunk, std::strlen(chunk), chunk, "RunString");
}

int script_interpreter::Call(lua_State *L, call_request &request) {
  int top = lua_gettop(L);
  lua_pushcfunction(L, call_request::Protected);
  lua_pushlightuserdata(L, &request);
  ++Depth;
  int status = lua_pcall(L, 1, 1, 0);
  Leave();
  std::string failure;
  int result = 0;
  if (status != LUA_OK) {
    // Copied before lua_settop below, which removes Lua's message from the stack.
    failure = ErrorText(L);
  } else if (lua_type(L, -1) != LUA_TNUMBER) {
    // The type is tested rather than convertibility, so a string such as "5" is refused as well.
    failure = std::string("result is ") + lua_typename(L, lua_type(L, -1)) + ", not a number";
  } else {
    result = TruncateNumber(lua_tonumber(L, -1));
  }
  lua_settop(L, top);
  if (failure.empty()) return result;
  failure = std::string(request.Function) + " : " + failure;
  // Leave has already taken this call off, so a positive Depth means an outer script is still
  // running. The stack is restored by now, and the throw leaves nothing behind on it.
  if (Depth > 0) throw script_error(failure); // Lua is calling us: its script fails
  LogPrint(LOG_Error, "script_interpreter::%s : %s", request.IsText ? "NameToSprite" : "CallFunction",
           failure.c_str());
  return 0;
}

int script_interpreter::NameToSprite(const char *name) {
  if (!Main) return 0;
  call_request request{"Ext_Name2Spr", name, true, {}};
  return Call(Main, request);
}

int script_interpreter::CallFunction(const char *function, int a, int b, int c, int d) {
  if (!Main) return 0;
  if (!function) {
    LogPrint(LOG_Error, "script_interpreter::CallFunction : no function name");
    return 0;
  }
  call_request request{function, nullptr, false, {a, b, c, d}};
  return Call(Current ? Current : Main, request);
}
