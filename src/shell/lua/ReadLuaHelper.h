#pragma once
// Script loading: a module name ("ui.login.LoginView") names one script file, which is read
// and, on devices, deciphered. The Lua host and the per-object Lua component load their
// scripts with it, and every require goes through its loader.
//
//   device: <persistent data>/LuaPath/ui/login/LoginView.lua.txt, enciphered by the script
//           cipher (URL-safe Base64 of RCX under the build's script password)
//   editor: the package's LuaPath/ui/login/LoginView.lua.txt, plain Lua
//
// A module name is dotted names: no empty part, no '/', '\', ':' or control character, so a
// name never reaches outside the script folder.

#include <optional>
#include <string>
#include <string_view>

namespace shell {

class ReadLuaHelper {
 public:
  // The folder of the scripts in the persistent data directory (and in the package).
  static constexpr const char* luaSaveDirName = "LuaPath";

  // The Lua source of module `fileName`, or nothing when it has no file (logged "lua file not
  // found at <path>") or is no module name (logged). A file that cannot be deciphered is an
  // error that propagates (logged with its path first).
  static std::optional<std::string> GetStrFromFile(const std::string& fileName);

  // Where GetStrFromFile looks for module `fileName`: the file in the persistent data directory
  // (device) or in the package (editor); the module name itself when it is none.
  static std::string ScriptLocation(const std::string& fileName);

  // "<application data path>!/assets/": the address prefix of files inside the package.
  static std::string getStreamingPath();

  // The loader given to the Lua environment: the source of the module, or nothing so that
  // require goes on to its other searchers and reports the module as not found.
  static std::optional<std::string> CustomLoader(const std::string& moduleName);

  // True for a dotted module name (see above).
  static bool IsModuleName(std::string_view name);
  // "a.b" -> "LuaPath/a/b.lua.txt"; nothing for a name that is no module name.
  static std::optional<std::string> ScriptFileOf(std::string_view moduleName);
};

}  // namespace shell
