#pragma once
// The content build's script check: every script is compiled (loaded as Lua text, never run)
// before anything is written, so a syntax error stops the build with its file, line and Lua's
// message instead of surfacing on a player's screen.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pack {

// The module the Lua host runs first ("Main"), and the script file that holds it.
inline constexpr const char* kEntryScript = "Main.lua";

struct ScriptFault {
  std::filesystem::path file;
  int line = 0;         // 0 when Lua names no line
  std::string message;  // Lua's message, without the file and line it starts with

  // "FILE:LINE: MESSAGE", the form editors and terminals link to the line.
  std::string text() const;
};

// Compiles one Lua source as text chunk (binary chunks are refused, as the game's VM refuses
// them); nothing when it compiles.
std::optional<ScriptFault> compileScript(const std::filesystem::path& file, const std::string& source);

// Compiles every script (relative path -> file) and throws PackError when any fails: each fault
// is printed on the error output first, one line each, so one run shows them all.
void checkScripts(const std::map<std::string, std::filesystem::path>& scripts);

}  // namespace pack
