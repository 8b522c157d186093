#include "world/objects/object_events.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <vector>

#include "engine/result.h"
#include "engine/script/script_interpreter.h"
#include "tests/world/world_fixtures.h"
#include "world/objects/object_workers.h"
#include "world/objects/world_object.h"

using namespace world_fixtures;

namespace {

// A type whose native handler remembers what it was given.
class recording_type : public object_type {
public:
  int Work(event_arg subject, int event, event_arg a, event_arg b) override {
    Calls.push_back({subject, event, a, b});
    return 40 + event;
  }
  struct call {
    event_arg Subject;
    int Event;
    event_arg A, B;
    bool operator==(const call &) const = default;
  };
  std::vector<call> Calls;
};

// For the Lua functions below, which reach the test through it.
object_workers *Active = nullptr;
recording_type *Recorder = nullptr;

// resolve(handle, kind): what the handle stands for, as the native
// workers take it, compared with the test's pointers: 1 the object, 2 the
// type, 3 the attacker; 0 when it resolves to nothing.
world_object *Attacker = nullptr;
world_object *Target = nullptr;
int Resolve(lua_State *L) {
  int32_t handle = int32_t(lua_tointeger(L, 1));
  event_ref kind = event_ref(lua_tointeger(L, 2));
  event_arg p = Active->Handles.Resolve(handle, kind);
  lua_pushinteger(L, p == 0                    ? 0
                     : p == EventArg(Target)   ? 1
                     : p == EventArg(Recorder) ? 2
                     : p == EventArg(Attacker) ? 3
                                               : 9);
  return 1;
}

// native(o, e, a, b): what a native worker does after its own part, the
// type's Work with the same (resolved) values.
int Native(lua_State *L) {
  event_arg o = Active->Handles.Resolve(int32_t(lua_tointeger(L, 1)), event_ref::Object);
  int event = int(lua_tointeger(L, 2));
  event_arg a = Active->Handles.Resolve(int32_t(lua_tointeger(L, 3)), event_ref::Object);
  lua_pushinteger(L, Recorder->Work(o, event, a, lua_tointeger(L, 4)));
  return 1;
}

struct ObjectEvents : ::testing::Test {
  ObjectEvents() : Workers(Script) {
    Active = &Workers;
    Recorder = &Type;
    Attacker = &Other;
    Target = &Object;
    Type.TypeID = 1;
    World.WorkerCalls = &Workers;
    EXPECT_EQ(Object.Init(&Type, fixed(0), fixed(0), fixed(0), &World), RES_Ok);
    EXPECT_EQ(Other.Init(&Type, fixed(0), fixed(0), fixed(0), &World), RES_Ok);
    lua_register(Script.Main, "resolve", Resolve);
    lua_register(Script.Main, "native", Native);
    EXPECT_EQ(Script.RunString("function worker(o, e, a, b)\n"
                               "  got = {o, e, a, b, resolve(o, 1), resolve(a, 1), resolve(o, 2)}\n"
                               "  return 7\n"
                               "end\n"
                               "function forward(o, e, a, b) return native(o, e, a, b) end\n"),
              RES_Ok);
  }
  ~ObjectEvents() override { Active = nullptr; }

  // The global table got, as numbers.
  std::vector<lua_Integer> Got() {
    std::vector<lua_Integer> out;
    lua_getglobal(Script.Main, "got");
    for (int i = 1; lua_istable(Script.Main, -1) && i <= 7; ++i) {
      lua_rawgeti(Script.Main, -1, i);
      out.push_back(lua_tointeger(Script.Main, -1));
      lua_pop(Script.Main, 1);
    }
    lua_pop(Script.Main, 1);
    return out;
  }

  script_interpreter Script;
  object_workers Workers;
  recording_type Type;
  test_world World;
  world_object Object, Other;
};

TEST_F(ObjectEvents, WithoutAWorkerTheNativeHandlerHasTheEvent) {
  EXPECT_EQ(Type.SendEvent(Object, EV_Hit, EventArg(&Other), 300), 40 + EV_Hit);
  EXPECT_EQ(Type.SendEvent(World, EventArg(&Type), EV_Fire, EventArg(&Object), EventArg(&Other)),
            40 + EV_Fire);
  using call = recording_type::call;
  EXPECT_EQ(Type.Calls, (std::vector<call>{{EventArg(&Object), EV_Hit, EventArg(&Other), 300},
                                           {EventArg(&Type), EV_Fire, EventArg(&Object), EventArg(&Other)}}));
}

TEST_F(ObjectEvents, PlainObjectAndGroundTypesHandleNothingNatively) {
  object_type plain;
  for (int event : {EV_Tick, EV_Hit, EV_Spawned, EV_Use, EV_Carry, EV_Fire, EV_Alert})
    EXPECT_EQ(plain.SendEvent(Object, event, 1, 2), 0) << event;
}

TEST_F(ObjectEvents, ALuaWorkerReceivesHandlesAndNumbers) {
  Type.SetWorker("worker");
  EXPECT_EQ(Type.SendEvent(Object, EV_Hit, EventArg(&Other), 300), 7);
  EXPECT_TRUE(Type.Calls.empty()); // the worker has the event, not Work
  std::vector<lua_Integer> got = Got();
  ASSERT_EQ(got.size(), 7u);
  // The subject and the attacker arrive as handles, not as addresses, the
  // damage as it is; the handles stood for the right objects during the
  // call, and a handle of an object is no handle of a type.
  EXPECT_GT(got[0], 0);
  EXPECT_NE(got[0], lua_Integer(EventArg(&Object)));
  EXPECT_NE(got[0], lua_Integer(int32_t(EventArg(&Object))));
  EXPECT_EQ(got[1], EV_Hit);
  EXPECT_GT(got[2], 0);
  EXPECT_NE(got[2], got[0]);
  EXPECT_EQ(got[3], 300);
  EXPECT_EQ(got[4], 1);
  EXPECT_EQ(got[5], 3);
  EXPECT_EQ(got[6], 0);
  // After the call the handles stand for nothing.
  EXPECT_EQ(Workers.Handles.Live(), 0u);
  EXPECT_EQ(Workers.Handles.Resolve(int32_t(got[0]), event_ref::Object), 0);
}

TEST_F(ObjectEvents, EachEventsPointersBecomeHandlesOfTheirKind) {
  Type.SetWorker("worker");
  struct shape_case {
    int Event;
    event_arg Subject, A, B;
    lua_Integer SubjectIsObject, AIsAttacker, SubjectIsType;
  } cases[] = {
      {EV_Tick, EventArg(&Object), 0, 0, 1, 0, 0},
      {EV_Spawned, EventArg(&Object), 0, 0, 1, 0, 0},
      {EV_Alert, EventArg(&Object), EventArg(&Other), EventArg(&Other), 1, 3, 0},
      {EV_Fire, EventArg(&Type), EventArg(&Other), EventArg(&Object), 0, 3, 2},
      {EV_Carry, EventArg(&Object), EventArg(&Other), EventArg(&Type), 0, 3, 0},
  };
  for (const shape_case &c : cases) {
    ASSERT_EQ(Type.SendEvent(World, c.Subject, c.Event, c.A, c.B), 7) << c.Event;
    std::vector<lua_Integer> got = Got();
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[4], c.SubjectIsObject) << c.Event;
    EXPECT_EQ(got[5], c.AIsAttacker) << c.Event;
    EXPECT_EQ(got[6], c.SubjectIsType) << c.Event;
    if (c.A == 0) {
      EXPECT_EQ(got[2], 0) << c.Event;
    }
  }
  EXPECT_EQ(EventShape(EV_Use).A, event_ref::UseRecord);
  EXPECT_EQ(EventShape(EV_Use).B, event_ref::Type);
  EXPECT_EQ(EventShape(EV_Hit).B, event_ref::Number);
}

TEST_F(ObjectEvents, AWorkerCanHandTheEventOnToTheNativeHandler) {
  Type.SetWorker("forward");
  EXPECT_EQ(Type.SendEvent(Object, EV_Alert, EventArg(&Other), 0), 40 + EV_Alert);
  using call = recording_type::call;
  EXPECT_EQ(Type.Calls, (std::vector<call>{{EventArg(&Object), EV_Alert, EventArg(&Other), 0}}));
}

TEST_F(ObjectEvents, HandlesAreNotMadeUp) {
  object_handles handles;
  int32_t outer = handles.Open(event_ref::Object, EventArg(&Object));
  int32_t inner = handles.Open(event_ref::Type, EventArg(&Type));
  EXPECT_EQ(handles.Resolve(outer, event_ref::Object), EventArg(&Object));
  EXPECT_EQ(handles.Resolve(inner, event_ref::Type), EventArg(&Type));
  EXPECT_EQ(handles.Resolve(inner, event_ref::Object), 0);
  EXPECT_EQ(handles.Resolve(0, event_ref::Object), 0);
  EXPECT_EQ(handles.Resolve(int32_t(EventArg(&Object)), event_ref::Object), 0);
  EXPECT_EQ(handles.Resolve(inner + 1, event_ref::Type), 0);
  // A nested call's handles close without the outer call's.
  handles.CloseFrom(inner);
  EXPECT_EQ(handles.Resolve(inner, event_ref::Type), 0);
  EXPECT_EQ(handles.Resolve(outer, event_ref::Object), EventArg(&Object));
  handles.CloseFrom(outer);
  EXPECT_EQ(handles.Live(), 0u);
  // Numbers are not given again while they are in use.
  EXPECT_GT(handles.Open(event_ref::Object, EventArg(&Object)), inner);
}

TEST_F(ObjectEvents, WithoutScriptsAWorkersEventsAnswerZero) {
  Type.SetWorker("worker");
  World.WorkerCalls = nullptr;
  EXPECT_EQ(Type.SendEvent(Object, EV_Tick), 0);
  EXPECT_TRUE(Type.Calls.empty());
  // A worker that names no function: the interpreter logs it and answers 0.
  World.WorkerCalls = &Workers;
  Type.SetWorker("no_such_worker");
  EXPECT_EQ(Type.SendEvent(Object, EV_Tick), 0);
  EXPECT_EQ(Workers.Handles.Live(), 0u);
}

} // namespace
