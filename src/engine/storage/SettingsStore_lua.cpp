// The settings store for scripts: small integers and strings by key, durable once set.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Errors.h"
#include "engine/lua/Publish.h"
#include "engine/storage/SettingsStore.h"

namespace engine {

namespace {
// Each binding below except Save asks for the store here at call time, not while publishing, so
// the functions can be published before a store is installed and follow whichever one is current.
SettingsStore& store() {
  if (auto* s = SettingsStore::current()) return *s;
  // A missing store is an error rather than a default, so a script can tell it from a missing key.
  throw InvalidOperationError("SettingsStore: no settings store is installed");
}
}  // namespace

// Everything is a static method and there is no factory, so scripts never hold the store itself.
// Save skips store() and so succeeds even when none is installed.
void publishSettingsStore(lua::Publisher& lua) {
  lua.publish<SettingsStore>("SettingsStore", "Small integers and strings kept by key across runs.")
      .staticMethod("GetInt", [](const std::string& key, std::optional<std::int64_t> fallback) {
                      return store().getInt(key, fallback.value_or(0));
                    },
                    "The integer under a key, or the default (0 when none is given).", {"key", "fallback?"})
      .staticMethod("SetInt", [](const std::string& key, std::int64_t value) { store().setInt(key, value); },
                    "Stores an integer under a key.", {"key", "value"})
      .staticMethod("GetString", [](const std::string& key, std::optional<std::string> fallback) {
                      // The temporary made by value_or lives until getString returns, and the
                      // result is a string of its own, so nothing refers to the temporary
                      // afterwards.
                      return store().getString(key, fallback.value_or(""));
                    },
                    "The string under a key, or the default (\"\" when none is given).", {"key", "fallback?"})
      .staticMethod("SetString", [](const std::string& key, const std::string& value) { store().setString(key, value); },
                    "Stores a string under a key.", {"key", "value"})
      .staticMethod("HasKey", [](const std::string& key) { return store().hasKey(key); }, "Whether a key holds a value.",
                    {"key"})
      .staticMethod("DeleteKey", [](const std::string& key) { store().deleteKey(key); }, "Removes a key and its value.",
                    {"key"})
      .staticMethod("DeleteAll", [] { store().deleteAll(); }, "Removes every key.")
      .staticMethod("Save", [] {}, "Nothing to do: every value is durable once set (kept for scripts that call it).");
}

}  // namespace engine
