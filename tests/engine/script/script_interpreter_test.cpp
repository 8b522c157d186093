/*
 * Runs Lua text and files through a script_interpreter, calls the global functions they define and
 * swaps the thread they run in. The usual path is RunString or RunFile to define globals, then
 * CallFunction to read a result back as an int. A failed call answers 0, which a script can also
 * return for real, so the tests look in the captured log to tell the two apart. Loads that later
 * lines depend on use ASSERT, since a call after a failed load would only repeat that failure.
 */
#include "engine/script/script_interpreter.h"

#include "engine/files/file_stream.h"
#include "engine/result.h"
#include "tests/engine/log/log_capture.h"
#include "tests/testing/temp_dir.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <filesystem>
#include <string>

namespace {

// GoogleTest builds a new fixture for each test, so globals set by one test are not seen by the
// next. Log is declared before Script, so it is constructed first and destroyed last, and it is
// there for the interpreter's whole life.
class ScriptInterpreter : public ::testing::Test {
protected:
  log_capture Log;
  script_interpreter Script;
};

TEST_F(ScriptInterpreter, CallFunctionAnswersTheTruncatedNumber) {
  ASSERT_EQ(Script.RunString("function up() return 3.9 end\n"
                             "function down() return -3.9 end\n"
                             "function order(a, b, c, d) return a * 1000 + b * 100 + c * 10 + d end\n"
                             "function huge() return 1e300 end"),
            0);
  // The fraction is dropped toward zero: 3.9 gives 3 and -3.9 gives -3, where rounding down would
  // give -4.
  EXPECT_EQ(Script.CallFunction("up", 0, 0, 0, 0), 3);
  EXPECT_EQ(Script.CallFunction("down", 0, 0, 0, 0), -3);
  // The function weighs its arguments by decimal place, so 1, 2, 3, 4 gives 1234 and two swapped
  // arguments would show as swapped digits.
  EXPECT_EQ(Script.CallFunction("order", 1, 2, 3, 4), 1234);
  // 1e300 does not fit an int, and a plain C++ cast of it is undefined, so the answer has to be
  // held at the largest int.
  EXPECT_EQ(Script.CallFunction("huge", 0, 0, 0, 0), 2147483647);
  // Clamping the huge value is not treated as a failure: none of the four calls logs anything.
  EXPECT_EQ(Log.Count(), 0u);
}

// A result that is not a number counts as a failure. That includes the string '5', although Lua
// itself would convert it in arithmetic.
TEST_F(ScriptInterpreter, FailedCallsAreLoggedAndAnswerZero) {
  ASSERT_EQ(Script.RunString("function text() return '5' end\n"
                             "function none() end\n"
                             "function broken() local t = nil return t.x end"),
            0);
  // Each row pairs a function with a piece of the message its call must log: a wrong result type,
  // no result, no such function, and an error raised inside the body.
  struct failure_case {
    const char *function;
    const char *logged;
  } cases[] = {
      {"text", "string"},
      {"none", "nil"},
      {"missing", "nil value"},
      {"broken", "attempt to index"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(Script.CallFunction(c.function, 1, 2, 3, 4), 0) << c.function;
    EXPECT_TRUE(Log.Logged({"CallFunction", c.function, c.logged})) << c.function;
  }
  EXPECT_EQ(Script.CallFunction(nullptr, 0, 0, 0, 0), 0);
}

// The lookup is done by the script function Ext_Name2Spr. Until a script defines it, the answer is
// 0 with a log entry that names the function.
TEST_F(ScriptInterpreter, NameToSprite) {
  EXPECT_EQ(Script.NameToSprite("WindowTemplate"), 0);
  EXPECT_TRUE(Log.Logged({"NameToSprite", "Ext_Name2Spr"}));
  ASSERT_EQ(Script.RunString(
                "function Ext_Name2Spr(name) if name == 'WindowTemplate' then return 7.5 end return 0 end"),
            0);
  // The result is truncated as in CallFunction, 7.5 to 7.
  EXPECT_EQ(Script.NameToSprite("WindowTemplate"), 7);
  EXPECT_EQ(Script.NameToSprite("Other"), 0);
}

TEST_F(ScriptInterpreter, RunStringReportsFailures) {
  EXPECT_EQ(Script.RunString(nullptr), RES_Fail);
  EXPECT_EQ(Script.RunString("x = = 1"), RES_Fail);
  EXPECT_TRUE(Log.Logged({"RunString", "x = = 1"}));
  // The interpreter opens no standard library, so print is nil and calling it is a run-time error,
  // unlike the syntax error above.
  EXPECT_EQ(Script.RunString("print('no standard library')"), RES_Fail);
  EXPECT_TRUE(Log.Logged({"RunString", "print"}));
  // The addition keeps the recursion from being a tail call. A plain return f() would reuse its
  // stack frame and loop forever instead of overflowing.
  EXPECT_EQ(Script.RunString("local function f() return 1 + f() end f()"), RES_Fail);
  EXPECT_TRUE(Log.Logged({"RunString", "stack overflow"}));
  // The interpreter must still run scripts after the syntax error, the run-time error and the
  // overflow.
  EXPECT_EQ(Script.RunString("ok = 1"), RES_Ok);
}

TEST_F(ScriptInterpreter, ThreadsShareTheMainGlobals) {
  ASSERT_EQ(Script.RunString("base = 41\nfunction get() return derived end"), RES_Ok);
  lua_State *thread = Script.NewThread();
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(Script.Current, thread);
  EXPECT_NE(thread, Script.Main);
  // The new thread reads base and writes derived in the globals of the main state: 41 + 1 is the
  // 42 that get, defined before the thread existed, then returns.
  ASSERT_EQ(Script.RunString("derived = base + 1"), RES_Ok);
  EXPECT_EQ(Script.CallFunction("get", 0, 0, 0, 0), 42);
  Script.ClearThread();
  EXPECT_EQ(Script.Current, nullptr);
  // With no current thread the call still works, and derived survives because it never belonged to
  // the thread.
  EXPECT_EQ(Script.CallFunction("get", 0, 0, 0, 0), 42);
}

TEST_F(ScriptInterpreter, StackIsRestoredAfterEveryRun) {
  ASSERT_EQ(Script.RunString("function f(a) return a end\nfunction Ext_Name2Spr() return 1 end"), RES_Ok);
  lua_State *thread = Script.NewThread();
  const int mainTop = lua_gettop(Script.Main);
  const int threadTop = lua_gettop(thread);
  // The round mixes successes with a missing function and a syntax error, because the error paths
  // must pop their messages too. One slot left behind per round would put a stack 1000 entries
  // higher.
  for (int i = 0; i < 1000; ++i) {
    Script.CallFunction("f", i, 0, 0, 0);
    Script.CallFunction("missing", i, 0, 0, 0);
    Script.NameToSprite("x");
    Script.RunString("y = 1");
    Script.RunString("y = = 1");
  }
  EXPECT_EQ(lua_gettop(Script.Main), mainTop);
  EXPECT_EQ(lua_gettop(thread), threadTop);
}

TEST_F(ScriptInterpreter, ManyThreadsDoNotPileUp) {
  ASSERT_EQ(Script.RunString("count = 0"), RES_Ok);
  const int mainTop = lua_gettop(Script.Main);
  // Ten threads are made before measuring, so that memory taken once on first use is already in
  // the baseline.
  for (int i = 0; i < 10; ++i)
    Script.NewThread();
  lua_gc(Script.Main, LUA_GCCOLLECT, 0);
  const int kilobytes = lua_gc(Script.Main, LUA_GCCOUNT, 0);
  for (int i = 0; i < 1000; ++i) {
    ASSERT_NE(Script.NewThread(), nullptr);
    ASSERT_EQ(Script.RunString("count = count + 1"), RES_Ok);
  }
  lua_gc(Script.Main, LUA_GCCOLLECT, 0);
  // After a full collection only reachable memory is counted. The 16 KB margin is about 16 bytes
  // for each of the 1000 threads, far less than a Lua thread takes, so threads kept alive would
  // exceed it.
  EXPECT_LT(lua_gc(Script.Main, LUA_GCCOUNT, 0), kilobytes + 16);
  EXPECT_EQ(lua_gettop(Script.Main), mainTop);
  // The check runs inside Lua: any other count calls an undefined global, which turns the result
  // into RES_Fail.
  EXPECT_EQ(Script.RunString("if count ~= 1000 then undefined_function() end"), RES_Ok);
}

TEST_F(ScriptInterpreter, RunFileReadsThroughTheFileLayer) {
  testing_support::temp_dir dir;
  testing_support::scoped_cwd cwd(dir.Path());
  std::filesystem::create_directories("Data/Scripts");
  ASSERT_TRUE(
      testing_support::WriteFileBytes("Data/Scripts/Interface.lua", "function loaded() return 11 end"));
  ASSERT_TRUE(testing_support::WriteFileBytes("broken.lua", "function ("));
  ASSERT_TRUE(testing_support::WriteFileBytes("empty.lua", ""));

  // The file was created under Data/Scripts, so the lookup has to accept backslashes and ignore
  // letter case.
  EXPECT_EQ(Script.RunFile("data\\scripts\\Interface.lua"), RES_Ok);
  EXPECT_EQ(Script.CallFunction("loaded", 0, 0, 0, 0), 11);
  // An empty file is a valid chunk that does nothing, not a failed read.
  EXPECT_EQ(Script.RunFile("empty.lua"), RES_Ok);

  struct failure_case {
    const char *path;
    const char *logged;
  } cases[] = {
      {"missing.lua", "cannot open missing.lua"},
      {"broken.lua", "broken.lua:1:"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(Script.RunFile(c.path), RES_Fail) << c.path;
    EXPECT_TRUE(Log.Logged({"RunFile", c.logged})) << c.path;
  }
  EXPECT_EQ(Script.RunFile(nullptr), RES_Fail);
}

TEST_F(ScriptInterpreter, RunFileFromAnArchive) {
  testing_support::temp_dir dir;
  testing_support::scoped_cwd cwd(dir.Path());
  const std::string text = "function level() return 5 end";
  file_stream *entry = FileCreate("scripts\\level01.lua", "level01.arh", FILE_ArchiveOnly);
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(FileWrite(entry, text.data(), static_cast<unsigned>(text.size())));
  // The entry is closed before the archive is read back through RunFile.
  ASSERT_TRUE(FileClose(entry));

  Script.NewThread();
  EXPECT_EQ(Script.RunFile("scripts\\level01.lua", "level01.arh"), RES_Ok);
  EXPECT_EQ(Script.CallFunction("level", 0, 0, 0, 0), 5);
  EXPECT_EQ(Script.RunFile("scripts\\level01.lua"), RES_Fail); // not on disk
}

// A level restarted from a chunk that runs in the level's own thread: the
// thread the chunk runs in must outlive the chunk.
script_interpreter *Restarter = nullptr;
// Runs while the outer RunString is still executing in the old thread. NewThread makes that thread
// no longer current, and the forced collection would free it if nothing else kept it reachable.
// The nested RunString then goes to the new thread.
int RestartLevel(lua_State *) {
  Restarter->NewThread();
  lua_gc(Restarter->Main, LUA_GCCOLLECT, 0);
  Restarter->RunString("restarted = 1");
  return 0;
}

TEST_F(ScriptInterpreter, NewThreadFromAScriptInTheCurrentThread) {
  Restarter = &Script;
  // Registered in the main state, the function is visible in threads made later because they share
  // its globals.
  lua_register(Script.Main, "RestartLevel", RestartLevel);
  lua_State *first = Script.NewThread();
  ASSERT_EQ(Script.RunString("RestartLevel()\nafter = 1"), RES_Ok);
  EXPECT_NE(Script.Current, first);
  ASSERT_EQ(Script.RunString("function check() return restarted + after end"), RES_Ok);
  // 1 + 1 shows that both the nested chunk and the rest of the outer one ran. If either global
  // were nil, the addition would fail and the call would answer 0.
  EXPECT_EQ(Script.CallFunction("check", 0, 0, 0, 0), 2);
  Restarter = nullptr;
}

} // namespace
