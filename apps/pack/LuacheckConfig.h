#pragma once
// The luacheck configuration of the game's scripts, made from the bridge's published list
// beside the reference: every published global (a class's or enumeration's name, and the
// tables of a dotted path) with its static members as fields, and the entry script's values
// and functions for the entry script (Main.lua). A misspelt published name
// (GameClient.Instanse) or a write to a read-only one is a warning before any player runs it.
//
//   luacheck --config docs/lua-api/luacheckrc.lua SCRIPTS_DIR

#include <string>
#include <vector>

#include "engine/lua/Published.h"

namespace pack {

// The configuration file's text (Lua, as luacheck reads it). The same surface gives the same
// bytes.
std::string makeLuacheckConfig(const std::vector<engine::lua::PublishedType>& published,
                               const engine::lua::PublishedType& entryScript);

}  // namespace pack
