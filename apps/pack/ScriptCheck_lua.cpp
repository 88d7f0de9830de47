// The script check's compiler: a bare Lua state that only loads each chunk (luaL_loadbufferx in
// text mode) and throws it away. No library is opened and nothing runs.

#include <lua.hpp>

#include <iostream>
#include <memory>

#include "PackCommands.h"
#include "PackFiles.h"
#include "ScriptCheck.h"

namespace fs = std::filesystem;

namespace pack {

namespace {

// The path shown for a script: relative to the current folder when it lies below it.
std::string shownPath(const fs::path& file) {
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  if (!ec) {
    const fs::path rel = file.lexically_relative(here);
    if (!rel.empty() && *rel.begin() != "..") return rel.generic_string();
  }
  return file.string();
}

}  // namespace

std::string ScriptFault::text() const {
  return shownPath(file) + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + message;
}

std::optional<ScriptFault> compileScript(const fs::path& file, const std::string& source) {
  std::unique_ptr<lua_State, void (*)(lua_State*)> state(luaL_newstate(), lua_close);
  if (!state) throw PackError("cannot make a Lua state to compile the scripts");
  // "=" keeps the chunk name as it is, so the message starts with exactly "NAME:LINE:".
  const std::string name = "=script";
  if (luaL_loadbufferx(state.get(), source.data(), source.size(), name.c_str(), "t") == LUA_OK) return std::nullopt;
  std::string message = lua_isstring(state.get(), -1) ? lua_tostring(state.get(), -1) : "cannot be compiled";
  ScriptFault fault{file, 0, message};
  const std::string prefix = "script:";
  if (message.starts_with(prefix)) {
    const std::size_t colon = message.find(':', prefix.size());
    const std::string digits = message.substr(prefix.size(), colon == std::string::npos ? 0 : colon - prefix.size());
    if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos && digits.size() < 9) {
      fault.line = std::stoi(digits);
      fault.message = message.substr(colon + 1);
      if (fault.message.starts_with(" ")) fault.message.erase(0, 1);
    }
  }
  return fault;
}

void checkScripts(const std::map<std::string, fs::path>& scripts) {
  std::size_t failed = 0;
  for (const auto& [rel, file] : scripts) {
    if (auto fault = compileScript(file, readWholeFile(file))) {
      std::cerr << "shell-pack: error: " << fault->text() << "\n";
      ++failed;
    }
  }
  if (failed > 0)
    throw PackError(std::to_string(failed) + (failed == 1 ? " script" : " scripts") + " of " +
                    std::to_string(scripts.size()) + " did not compile (above); nothing was written");
}

}  // namespace pack
