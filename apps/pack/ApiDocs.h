#pragma once
// The script API reference, made from what the game's Lua VM publishes (the bridge's
// published list, never a list kept by hand): one Markdown page per namespace, an index
// with the kinds of engine class the surface provides and those this platform does not,
// and LuaLS annotation files (library/*.lua) so an editor completes and checks every name.
// docs/script-surface.md describes the layout.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "LuacheckConfig.h"
#include "engine/lua/Published.h"

namespace pack {

// Every file of the reference, by path relative to its folder, for the published list and the
// entry script's environment (shell::entryScript()): the pages, the annotation files and the
// luacheck configuration "luacheckrc.lua".
std::map<std::string, std::string> makeApiDocs(const std::vector<engine::lua::PublishedType>& published,
                                               const engine::lua::PublishedType& entryScript,
                                               const StandardLibrary& standard);

// What scripts see in a fresh environment of the game's VM (an engine of its own, the game's
// VM owner installed, one new environment): the published list, and what the environment holds
// of Lua's standard library (the scripts' sandbox): every global that nothing publishes, with
// the field names of the tables among them.
struct ScriptSurface {
  std::vector<engine::lua::PublishedType> published;
  StandardLibrary standard;
};
ScriptSurface scriptSurface();

// Writes the files into `outDir` (made when missing); returns how many were written.
std::size_t writeApiDocs(const std::filesystem::path& outDir);

}  // namespace pack
