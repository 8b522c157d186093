#include "world/objects/object_workers.h"

#include <climits>

#include "engine/log/log.h"
#include "engine/script/script_interpreter.h"

int32_t object_handles::Open(event_ref kind, event_arg pointer) {
  int32_t handle = Next;
  Next = Next == INT32_MAX ? 1 : Next + 1;
  Entries.push_back({handle, kind, pointer});
  return handle;
}

void object_handles::CloseFrom(int32_t handle) {
  for (std::size_t i = Entries.size(); i-- > 0;)
    if (Entries[i].Handle == handle) {
      Entries.resize(i);
      return;
    }
}

event_arg object_handles::Resolve(int32_t handle, event_ref kind) const {
  for (const entry &e : Entries)
    if (e.Handle == handle && e.Kind == kind) return e.Pointer;
  return 0;
}

namespace {

// The handles of one call, closed however the call ends.
class call_handles {
public:
  explicit call_handles(object_handles &handles) : Handles(handles) {}
  ~call_handles() {
    if (First) Handles.CloseFrom(First);
  }
  call_handles(const call_handles &) = delete;
  call_handles &operator=(const call_handles &) = delete;

  // What the script receives for a value: a number as it is, a pointer as
  // a handle (a null pointer as 0).
  int Value(event_ref kind, event_arg v) {
    if (kind == event_ref::Number) return int(v);
    if (v == 0) return 0;
    int32_t h = Handles.Open(kind, v);
    if (!First) First = h;
    return h;
  }

private:
  object_handles &Handles;
  int32_t First = 0;
};

} // namespace

int object_workers::Call(const char *worker, event_arg subject, int event, event_arg a, event_arg b) {
  event_shape shape = EventShape(event);
  call_handles call(Handles);
  int s = call.Value(shape.Subject, subject);
  int ha = call.Value(shape.A, a);
  int hb = call.Value(shape.B, b);
  return Script.CallFunction(worker, s, event, ha, hb);
}
