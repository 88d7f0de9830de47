#pragma once
// Lua functions run as the engine's resumable routines: the function runs as a Lua
// coroutine owned by a component (Component::startRoutine), and each value it yields says
// what it waits for before it is resumed:
//   nothing or nil                   the next frame
//   WaitForSeconds / WaitForRealSeconds   that many seconds of game or wall time
//   WaitUntil, or a function         until the function returns true (asked once a frame)
//   a value whose isDone is a boolean  until isDone is true (a web request, a bundle load)
// Anything else ends the routine with an error line. A Lua error inside the routine ends it
// and is logged at exception level with the routine's traceback; a routine whose
// environment is gone ends quietly. Needs no Lua header.

#include "engine/core/Routine.h"
#include "engine/lua/LuaRef.h"

namespace engine::lua {

// What a script's routine yields to wait (published by the engine's bindings).
struct WaitForSeconds {
  double seconds = 0;
};
struct WaitForRealSeconds {
  double seconds = 0;
};
struct WaitUntil {
  LuaFunction condition;
};

// The routine that runs `body` (a Lua function) as a Lua coroutine.
Routine luaRoutine(LuaFunction body);

}  // namespace engine::lua
