#pragma once
// The binding library's side of the interpreter, kept in its own file so that
// only it pays for the binding's headers.
struct lua_State;

// Prepares a fresh state for classes and functions registered through the
// binding.
void OpenScriptBinding(lua_State *L);
