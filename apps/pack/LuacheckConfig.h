#pragma once
// The luacheck configuration of the game's scripts, made from the bridge's published list
// beside the reference: every published global (a class's or enumeration's name, and the
// tables of a dotted path) with its static members as fields, and the entry script's values
// and functions for the entry script (Main.lua). A misspelt published name
// (GameClient.Instanse) or a write to a read-only one is a warning before any player runs it.
//
//   luacheck --config docs/lua-api/luacheckrc.lua SCRIPTS_DIR

#include <map>
#include <string>
#include <vector>

#include "engine/lua/Published.h"

namespace pack {

// What the scripts' sandbox leaves of Lua's standard library: each global's name, with the
// names of its fields for a table ("os" -> "clock", "date", ...; a function has none).
using StandardLibrary = std::map<std::string, std::vector<std::string>>;

// The configuration file's text (Lua, as luacheck reads it). The same surface gives the same
// bytes. The standard library is the sandbox's, so a script that reaches for what scripts do
// not have (os.execute, io.popen) is told before it runs.
std::string makeLuacheckConfig(const std::vector<engine::lua::PublishedType>& published,
                               const engine::lua::PublishedType& entryScript, const StandardLibrary& standard);

}  // namespace pack
