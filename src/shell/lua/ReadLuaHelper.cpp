/*
 * Turns a dotted module name into a relative script path and returns the Lua source stored there.
 * The name is checked first, and the path is built only from a name that passes. In the editor the
 * path is an entry of the open package and its text is returned as it is; otherwise it is a file
 * under the persistent data directory whose text is deciphered. A bad name or an unreadable file
 * is logged and gives nothing, while a decipher failure is logged and thrown on.
 */
#include "shell/lua/ReadLuaHelper.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/ArchiveReader.h"
#include "shell/crypto/EncryptionCreator.h"

namespace shell {

namespace fs = std::filesystem;

namespace {

std::string joined(const std::string& base, const std::string& relative) {
  // Adds a slash only where one is needed: "/data" and "/data/" both give
  // "/data/LuaPath/a.lua.txt", and an empty base gives the relative path alone.
  if (base.empty() || base.back() == '/') return base + relative;
  return base + "/" + relative;
}

// The plain source of a script file of the package (the editor's script folder).
std::optional<std::string> readFromPackage(const std::string& entry) {
  // Used for the log messages only; the package itself is asked for the bare entry name.
  const std::string shown = joined(engine::app().dataPath(), entry);
  auto* package = engine::Engine::current().service<engine::ArchiveReader>();
  if (!package) {
    engine::logError("[ReadLuaHelper] no package is open; cannot read " + shown);
    return std::nullopt;
  }
  if (!package->exists(entry)) {
    engine::logWarning("lua file not found at " + shown);
    return std::nullopt;
  }
  auto read = package->read(entry);
  if (!read.ok()) {
    engine::logError("[ReadLuaHelper] cannot read " + shown + ": " + read.error);
    return std::nullopt;
  }
  return std::string(read.data.begin(), read.data.end());
}

// The enciphered text of a script file of the persistent data directory.
std::optional<std::string> readFromDataDirectory(const std::string& relative) {
  const std::string path = joined(engine::app().persistentDataPath(), relative);
  std::error_code ec;
  // The error_code overload reports a failed lookup as false instead of throwing, and a directory
  // of that name counts as not found too.
  if (!fs::is_regular_file(path, ec)) {
    engine::logWarning("lua file not found at " + path);
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  // The test is on the file stream, not on `text`: inserting an empty file marks only `text` as
  // failed, so an empty file gives an empty string and not an error.
  if (!in || in.bad()) {
    engine::logError("[ReadLuaHelper] cannot read " + path);
    return std::nullopt;
  }
  return text.str();
}

}  // namespace

bool ReadLuaHelper::IsModuleName(std::string_view name) {
  // Catches an empty part at either end; the `previous` test in the loop catches one in the
  // middle, as in "a..b".
  if (name.empty() || name.front() == '.' || name.back() == '.') return false;
  char previous = 0;
  for (const char c : name) {
    // Without the cast, bytes from 0x80 up could be negative where char is signed and would be
    // refused as control characters.
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7f) return false;
    if (c == '.' && previous == '.') return false;
    previous = c;
  }
  return true;
}

std::optional<std::string> ReadLuaHelper::ScriptFileOf(std::string_view moduleName) {
  if (!IsModuleName(moduleName)) return std::nullopt;
  std::string relative = std::string(luaSaveDirName) + "/";
  // Safe to convert only after the check above: with no empty parts and no separators in the name,
  // no ".." step can appear in the path.
  for (const char c : moduleName) relative += c == '.' ? '/' : c;
  return relative + ".lua.txt";
}

std::optional<std::string> ReadLuaHelper::GetStrFromFile(const std::string& fileName) {
  const auto relative = ScriptFileOf(fileName);
  if (!relative) {
    engine::logError("[ReadLuaHelper] \"" + fileName +
                     "\" is not a module name (dotted names, without '/', '\\', ':' or empty parts); no script is read");
    return std::nullopt;
  }
  if (engine::app().isEditor()) return readFromPackage(*relative);
  // Nothing here means the reason has already been logged, so the caller gets no second message.
  auto text = readFromDataDirectory(*relative);
  if (!text) return std::nullopt;
  try {
    return EncryptionCreator::DeEncryptCode(*text);
  } catch (const std::exception& e) {
    engine::logError("[ReadLuaHelper] cannot decipher " + joined(engine::app().persistentDataPath(), *relative) + ": " +
                     e.what());
    throw;
  }
}

std::string ReadLuaHelper::ScriptLocation(const std::string& fileName) {
  const auto relative = ScriptFileOf(fileName);
  // No file belongs to such a name, so the name itself comes back for use in messages.
  if (!relative) return fileName;
  return joined(engine::app().isEditor() ? engine::app().dataPath() : engine::app().persistentDataPath(), *relative);
}

std::string ReadLuaHelper::getStreamingPath() { return engine::app().dataPath() + "!/assets/"; }

// Follows the same rules as GetStrFromFile, so a decipher error leaves the loader as an exception
// and not as "no such module".
std::optional<std::string> ReadLuaHelper::CustomLoader(const std::string& moduleName) {
  return GetStrFromFile(moduleName);
}

}  // namespace shell
