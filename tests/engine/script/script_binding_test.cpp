// Calls made from functions that scripts call through the binding.
#include "engine/result.h"
#include "engine/script/script_interpreter.h"

#include "tests/engine/log/log_capture.h"

#include <gtest/gtest.h>
#include <luabind/luabind.hpp>

#include <string>

namespace {

script_interpreter *Host = nullptr;
std::string Order;

int CallMissing() {
  return Host->CallFunction("missing", 0, 0, 0, 0);
}
int CallWorker() {
  return Host->CallFunction("worker", 1, 2, 3, 4);
}
int SpriteOf(const char *name) {
  return Host->NameToSprite(name);
}

void RegisterFirst(lua_State *L) {
  Order += "first ";
  luabind::module(L)[(luabind::def("CallMissing", &CallMissing), luabind::def("CallWorker", &CallWorker))];
}
void RegisterSecond(lua_State *L) {
  Order += "second";
  luabind::module(L)[luabind::def("SpriteOf", &SpriteOf)];
}

class ScriptBinding : public ::testing::Test {
protected:
  void SetUp() override {
    Host = &Script;
    Order.clear();
    script_function_registrar first(RegisterFirst), second(RegisterSecond);
    Script.RegisterInterface({&first, nullptr, &second});
  }
  void TearDown() override { Host = nullptr; }
  log_capture Log;
  script_interpreter Script;
};

TEST_F(ScriptBinding, InterfacesRegisterInTheirOrder) {
  EXPECT_EQ(Order, "first second");
  ASSERT_EQ(Script.RunString("function worker(a, b, c, d) return a + b + c + d end\n"
                             "function check() return CallWorker() end"),
            0);
  EXPECT_EQ(Script.CallFunction("check", 0, 0, 0, 0), 10);
}

// A failed call made while Lua is calling the program ends the calling
// script with the error, rather than answering 0 into it.
TEST_F(ScriptBinding, NestedFailureBecomesAnErrorOfTheCallingScript) {
  EXPECT_EQ(Script.RunString("CallMissing()\nreached = 1"), RES_Fail);
  EXPECT_TRUE(Log.Logged({"RunString", "missing", "nil value"}));
  ASSERT_EQ(Script.RunString("function reachedValue() return reached end"), RES_Ok);
  EXPECT_EQ(Script.CallFunction("reachedValue", 0, 0, 0, 0), 0); // nil: logged, 0
  EXPECT_TRUE(Log.Logged({"CallFunction", "reachedValue", "nil"}));

  Script.NewThread();
  ASSERT_EQ(Script.RunString("function outer() SpriteOf('x') return 5 end"), RES_Ok);
  EXPECT_EQ(Script.CallFunction("outer", 0, 0, 0, 0), 0);
  EXPECT_TRUE(Log.Logged({"CallFunction", "outer", "Ext_Name2Spr"}));

  // The same calls from the program itself just answer 0.
  EXPECT_EQ(CallMissing(), 0);
  EXPECT_EQ(SpriteOf("x"), 0);
}

} // namespace
