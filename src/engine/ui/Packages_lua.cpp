// UIPackages for scripts: the current engine's UI packages and the branch trees are built in.

#include "engine/ui/Elements_lua.h"
#include "engine/ui/Packages.h"

namespace engine::ui::binding {

namespace {
// Scripts get a copy of the name, not a pointer into the package list, so what they hold does not
// depend on the package staying added. Null becomes nil whatever the cause; the reason is only in
// the log.
std::optional<std::string> nameOf(const Package* p) {
  if (!p) return std::nullopt;
  return p->name();
}
}  // namespace

// Each entry forwards to the static Packages methods, so scripts and native callers share one list
// and one branch. CreateObject finds a package by its name, so the result of AddPackage can be
// passed straight to it.
void publishPackages(engine::lua::Publisher& lua) {
  lua.publish<Packages>("UIPackages", "The UI packages screens are built from (their file is in docs/ui-packages.md).")
      .staticMethod("AddPackage", [](const std::string& path) { return nameOf(Packages::addPackage(path)); },
                    "Adds the package at a built-in resource path (\"PreloadAssets/UI/Patch\"); its name, or nil (logged).",
                    {"path"})
      .staticMethod("AddPackageFromText",
                    [](const std::string& text, const std::string& path) {
                      return nameOf(Packages::addPackageFromText(text, path));
                    },
                    "Adds a package from its text (a TextAsset's); path names it in messages; its name, or nil (logged).",
                    {"text", "path"})
      .staticMethod("RemovePackage", [](const std::string& nameOrPath) { return Packages::removePackage(nameOrPath); },
                    "Removes a package by name or path; trees made from it keep working. False when none was added.",
                    {"nameOrPath"})
      .staticMethod("CreateObject",
                    [](const std::string& package, const std::string& component) {
                      // Null comes from an unknown package or component, and also from a tree over
                      // its element bound; it is passed on in the Ref unchanged.
                      return Ref<Container>{Packages::createObject(package, component)};
                    },
                    "A new tree of a package's component, or nil (logged).", {"package", "component"})
      .staticProperty("branch", [] { return Packages::branch(); }, [](const std::string& b) { Packages::setBranch(b); },
                      "The language variant trees are built in from now on; \"\": the base texts.");
}

}  // namespace engine::ui::binding
