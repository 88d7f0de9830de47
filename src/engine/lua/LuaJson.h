#pragma once
// JSON documents as Lua values and back. Objects become tables with string keys, arrays
// sequences (1..n), strings, numbers (integers stay integers) and booleans their Lua kinds,
// and null the environment's null value (a unique table, jsonNull()), so null array items
// and null fields survive a round trip.
//
// Back to JSON: a table whose keys are exactly 1..n (n > 0) is an array, any other table an
// object (integer keys written as their digits); the null value is null. Other keys
// (booleans, tables, fractional numbers), values JSON cannot hold (functions, objects of the
// bridge, NaN and infinities), strings that are not UTF-8, and nesting deeper than
// kMaxJsonDepth (also a table that contains itself) are refused with an ArgumentError that
// names the place ("$.items[3].name"). Needs no Lua header.

#include <string>

#include "engine/core/Json.h"
#include "engine/lua/LuaRef.h"

namespace engine::lua {

class LuaEnv;

// The environment's null value, made on first use.
LuaRef jsonNull(LuaEnv& env);
// The document as a Lua value.
LuaRef jsonToLua(LuaEnv& env, const Json& document);
// The Lua value as a document; throws ArgumentError as above.
Json luaToJson(const LuaRef& value);

}  // namespace engine::lua
