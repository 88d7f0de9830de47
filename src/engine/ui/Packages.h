#pragma once
// The UI packages of the current engine and the branch (language variant) they are built in.
// Packages are added from the built-in resources: "PreloadAssets/UI/Patch" reads the entry
// "resources/PreloadAssets/UI/Patch.ui.json". Failures are logged and give null.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Container.h"
#include "engine/ui/Package.h"

namespace engine::ui {

class Packages {
 public:
  static constexpr std::string_view FileSuffix = ".ui.json";
  static constexpr std::string_view MainBranch = "主干";

  // Adds the package at a built-in resource path; an already added path returns that package.
  static Package* addPackage(const std::string& resourcePath);
  // Adds a package from its text (tests, tools); replaces one of the same name.
  static Package* addPackageFromText(const std::string& text, const std::string& path);

  static Package* byName(std::string_view name);
  static Package* byPath(std::string_view resourcePath);
  static std::vector<Package*> all();
  // By name or by resource path; false when no such package was added.
  static bool removePackage(std::string_view nameOrPath);
  static void removeAllPackages();

  // The branch for components created from now on; "" or the main branch: base texts.
  static void setBranch(std::string branch);
  static const std::string& branch();

  // A new tree of a package's component; null (logged) when the package or component is unknown.
  static std::shared_ptr<Container> createObject(std::string_view packageName, std::string_view componentName);
};

}  // namespace engine::ui
