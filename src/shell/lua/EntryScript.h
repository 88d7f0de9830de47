#pragma once
// What the entry script (LuaInstance's luaScript, "Main") finds in its environment and the
// functions the host calls when the script defines them, as plain data in the published
// list's form: the script reference, the editor annotations and the luacheck configuration
// (shell-pack api-docs) are made from it. A test of the host holds it to what the host does.

#include "engine/lua/Published.h"

namespace shell {

// Path "EntryScript", kind interface: the environment's values as properties (their types as
// the published list writes them), the functions a script may define as methods, with their
// parameters' names; "LuaScripts", the one global the host sets, as a property too.
const engine::lua::PublishedType& entryScript();

}  // namespace shell
