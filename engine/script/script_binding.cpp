/*
 * Opens luabind on a Lua state, ahead of any registration through it.
 */
#include "engine/script/script_binding.h"

#include <luabind/luabind.hpp>

void OpenScriptBinding(lua_State *L) {
  luabind::open(L);
}
