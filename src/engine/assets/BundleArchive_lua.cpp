// Bundle archives for scripts: opened from a file of the data directory or the package (or
// bytes), their assets listed and loaded, and unloaded. Paths are confined as File's are.

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/assets/BundleArchive.h"
#include "engine/core/AsyncOperation.h"
#include "engine/lua/Publish.h"
#include "engine/web/ConfinedAddress.h"

namespace engine {

namespace {
// Turns a load outcome into the two values a script receives: the archive and the reason. The
// outcome is taken by value, so both parts can be moved out; its status is not passed on.
std::tuple<lua::Owned<BundleArchive>, std::string> result(BundleArchive::LoadResult r) {
  return {lua::Owned<BundleArchive>{std::move(r.archive)}, std::move(r.error)};
}
}  // namespace

// AsyncOperation is published before BundleLoadOperation, which names it as its base; a script
// therefore polls an archive load through the inherited isDone and progress.
void publishBundleArchives(lua::Publisher& lua) {
  lua.publish<AsyncOperation>("AsyncOperation", "Work the engine finishes in a later frame; poll isDone or yield it in a routine.")
      .base<Object>()
      .property("isDone", [](const AsyncOperation& o) { return o.isDone(); }, "Whether the work has finished.")
      .property("progress", [](const AsyncOperation& o) { return o.progress(); }, "0 until done, then 1.");

  // The lambdas only forward to the operation, and nothing here waits. A script must see isDone
  // first, because archive and error carry an outcome only from then on.
  lua.publish<BundleLoadOperation>("BundleLoadOperation", "The asynchronous opening of a bundle archive.")
      .base<AsyncOperation>()
      .property("path", [](const BundleLoadOperation& o) { return o.path(); }, "The file being opened.")
      .property("archive", [](const BundleLoadOperation& o) { return lua::Owned<BundleArchive>{o.archive()}; },
                "Once done: the archive, or nil (see error).")
      .property("error", [](const BundleLoadOperation& o) { return o.error(); }, "Once done: why it failed, or \"\".");

  lua.publish<BundleArchive>("BundleArchive", "A loaded bundle archive: its asset names, its assets, its unloading.")
      .base<Object>()
      .staticMethod("LoadFromFile", [](const std::string& path) {
                      // The path is checked before the loader sees it. Nothing the check returns
                      // is looked at, so a refused path does not come back through result() as nil
                      // and a reason.
                      checkConfinedArchivePath(path, "BundleArchive.LoadFromFile");
                      return result(BundleArchive::loadFromFile(path));
                    },
                    "Opens an archive file (or \"ARCHIVE!ENTRY\", or a jar:file:// address): the archive, or nil and the reason.",
                    {"path"})
      .staticMethod("LoadFromMemory", [](std::vector<std::uint8_t> bytes, std::optional<std::string> source) {
                      // There is no path to confine here, as the script hands over the bytes
                      // themselves. The source is optional: leaving it out passes "memory" to the
                      // loader.
                      return result(BundleArchive::loadFromMemory(std::move(bytes), source.value_or("memory")));
                    },
                    "Opens an archive from bytes (a downloaded body): the archive, or nil and the reason.",
                    {"bytes", "source?"})
      .staticMethod("LoadFromFileAsync", [](const std::string& path) {
                      // Checking here, before the operation is created, keeps the refusal inside
                      // the script's own call; no work is started for a path that fails.
                      checkConfinedArchivePath(path, "BundleArchive.LoadFromFileAsync");
                      return lua::Owned<BundleLoadOperation>{BundleArchive::loadFromFileAsync(path)};
                    },
                    "Opens an archive file on a worker; the operation is done in a later frame.", {"path"})
      .staticMethod("GetAllLoaded", [] {
                      // A new vector is filled on each call, so loading or unloading an archive
                      // afterwards does not add or remove elements in a list a script already
                      // holds.
                      std::vector<Handle<BundleArchive>> out;
                      for (auto& a : BundleArchive::getAllLoaded()) out.emplace_back(a);
                      return out;
                    },
                    "The archives loaded now, as a list made now.")
      .property("bundleName", [](const BundleArchive& a) { return a.bundleName(); }, "Its bundle name.")
      .property("source", [](const BundleArchive& a) { return a.source(); }, "Where it was read from.")
      .property("isLoaded", [](const BundleArchive& a) { return a.isLoaded(); }, "False once unloaded.")
      .method("GetAllAssetNames", [](const BundleArchive& a) { return a.getAllAssetNames(); },
              "Its asset names in archive order; the first is its main asset.")
      .method("Contains", [](const BundleArchive& a, const std::string& name) { return a.contains(name); },
              "Whether it holds an asset of that name.", {"name"})
      .method("LoadAsset",
              [](BundleArchive& a, const std::string& name, std::optional<std::string> type) {
                // The choice depends on whether a type was given, not on its text:
                // LoadAsset("logo") takes the one-argument overload, LoadAsset("logo", "Sprite")
                // the other, and an empty type string still counts as given.
                return lua::Owned<Object>{type ? a.loadAsset(name, *type) : a.loadAsset(name)};
              },
              "LoadAsset(name, typeName): the asset as its kind (\"Texture\", \"Sprite\", \"TextAsset\", ...), or nil.",
              {"name", "type?"})
      .method("Unload", [](BundleArchive& a, bool unloadAllLoadedObjects) { a.unload(unloadAllLoadedObjects); },
              "Frees the archive; with true the objects loaded from it are destroyed too.", {"unloadAllLoadedObjects"});
}

}  // namespace engine
