#pragma once
// The Lua side of object events. A type that names a worker has its events
// handled by the Lua global function of that name, called with four numbers
// (subject, event, a, b). Pointers are never handed to a script: each one
// becomes a handle, a number that stands for it only while the call lasts,
// so a script can pass the values on (to the native workers it may call)
// but cannot make up a pointer. The native workers take the pointers back
// with Resolve, which answers only for a live handle of the expected kind.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/objects/object_events.h"

class script_interpreter;

class object_handles {
public:
  // A handle (a positive number) that stands for the pointer until it is
  // closed; numbers are not given again before they wrap past 2^31.
  int32_t Open(event_ref kind, event_arg pointer);
  // Closes the handle and every handle opened after it.
  void CloseFrom(int32_t handle);
  // The pointer of a live handle of the kind; 0 for every other number.
  event_arg Resolve(int32_t handle, event_ref kind) const;
  std::size_t Live() const { return Entries.size(); }

private:
  struct entry {
    int32_t Handle;
    event_ref Kind;
    event_arg Pointer;
  };
  // Calls nest, so handles live as a stack.
  std::vector<entry> Entries;
  int32_t Next = 1;
};

class object_workers {
public:
  explicit object_workers(script_interpreter &script) : Script(script) {}

  // Calls the worker function with the event, each pointer of the event's
  // shape as a handle that lives until the call returns (also when it
  // throws); answers the function's number (0 when the call fails, as the
  // interpreter answers).
  int Call(const char *worker, event_arg subject, int event, event_arg a, event_arg b);

  object_handles Handles;

private:
  script_interpreter &Script;
};
