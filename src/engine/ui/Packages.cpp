/*
 * Keeps the current engine's list of parsed packages in ToolkitState and builds trees from them by
 * name. Both ways of adding go through Package::parse and addParsed, which keeps one package per
 * name; addPackage first looks for the path. The list shares ownership of the packages, so the raw
 * pointers returned here last only while it, or another owner, holds them. createObject uses the
 * branch set at the time of the call.
 */
#include "engine/ui/Packages.h"

#include <algorithm>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/ui/ToolkitState.h"

namespace engine::ui {

namespace {
Package* addParsed(std::shared_ptr<Package> package) {
  auto& packages = ToolkitState::current().packages;
  // Matching is by name, not path. If paths A and B both hold a package named Main, adding B drops
  // A's, and adding A again parses it anew and replaces B's.
  auto same = std::find_if(packages.begin(), packages.end(), [&](auto& p) { return p->name() == package->name(); });
  if (same != packages.end()) {
    logWarning("UI package " + package->name() + " from " + package->path() + " replaces the one from " +
               (*same)->path());
    *same = std::move(package);
    return same->get();
  }
  packages.push_back(std::move(package));
  return packages.back().get();
}
}  // namespace

Package* Packages::addPackage(const std::string& resourcePath) {
  if (auto* existing = byPath(resourcePath)) return existing;
  std::string file = resourcePath + std::string(FileSuffix);
  auto bytes = Resources::readBytes(file);
  if (!bytes) {
    logError("UI package not found: " + std::string(Resources::Folder) + file);
    return nullptr;
  }
  // The path is stored without the suffix, the form in which byPath is asked for it.
  auto package = Package::parse(std::string(bytes->begin(), bytes->end()), resourcePath);
  if (!package) {
    logError(package.error());
    return nullptr;
  }
  return addParsed(std::move(*package));
}

Package* Packages::addPackageFromText(const std::string& text, const std::string& path) {
  // Parsed even when the path is already listed. Once added, a later addPackage with this path
  // returns this package without reading the resources.
  auto package = Package::parse(text, path);
  if (!package) {
    logError(package.error());
    return nullptr;
  }
  return addParsed(std::move(*package));
}

Package* Packages::byName(std::string_view name) {
  for (auto& p : ToolkitState::current().packages)
    if (p->name() == name) return p.get();
  return nullptr;
}

Package* Packages::byPath(std::string_view resourcePath) {
  for (auto& p : ToolkitState::current().packages)
    if (p->path() == resourcePath) return p.get();
  return nullptr;
}

std::vector<Package*> Packages::all() {
  std::vector<Package*> out;
  for (auto& p : ToolkitState::current().packages) out.push_back(p.get());
  return out;
}

bool Packages::removePackage(std::string_view nameOrPath) {
  auto& packages = ToolkitState::current().packages;
  auto before = packages.size();
  // One call can remove several packages, when the text is the name of one and the path of
  // another.
  std::erase_if(packages, [&](auto& p) { return p->name() == nameOrPath || p->path() == nameOrPath; });
  return packages.size() != before;
}

void Packages::removeAllPackages() { ToolkitState::current().packages.clear(); }

void Packages::setBranch(std::string branch) { ToolkitState::current().branch = std::move(branch); }

const std::string& Packages::branch() { return ToolkitState::current().branch; }

std::shared_ptr<Container> Packages::createObject(std::string_view packageName, std::string_view componentName) {
  auto* package = byName(packageName);
  if (!package) {
    logError("UI package " + std::string(packageName) + " is not added; cannot create \"" + std::string(componentName) +
             "\"");
    return nullptr;
  }
  return package->createComponent(std::string(componentName), branch());
}

}  // namespace engine::ui
