#pragma once
// The glue between Lua and C++, one include for binding code. Binding files reach it
// through engine/lua/Publish.h; nothing else includes it. Its pieces:
//   Box.h          the userdata of every object handed to Lua, type slots
//   Descriptors.h  member slots, class and enumeration descriptors, the bridge's registry
//   Boundary.h     boundary(): C++ exceptions become Lua errors; the stack guard
//   Stack.h        conversions of every supported type (Stack<T>), lists
//   Callable.h     callable traits, the invoker of bound calls, overloads
//   Calls.h        calls from C++ into Lua, callbacks (std::function)
//   Classes.h      publishing classes, members and bases (ClassBuilder's other half)
// The description the published list and the API reference read is made in Description.cpp.

#include <lua.hpp>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/lua/Boundary.h"
#include "engine/lua/Box.h"
#include "engine/lua/Callable.h"
#include "engine/lua/Calls.h"
#include "engine/lua/Classes.h"
#include "engine/lua/Descriptors.h"
#include "engine/lua/LuaError.h"
#include "engine/lua/LuaRef.h"
#include "engine/lua/Published.h"
#include "engine/lua/Stack.h"
