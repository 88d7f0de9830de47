#pragma once
// One node of a UI package as an element reads it (docs/ui-packages.md): its fields, with the
// overrides of the selected branch where a field may have them, and a warning naming the
// package and the element for every value of the wrong type (the value is then ignored).
// Elements read their own fields through it: Element::readPackageFields while the tree is
// built, Element::linkPackageFields once it stands.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace engine::ui {

class Controller;
class Element;

class PackageNode {
 public:
  // `packageName` and `packagePath` name the package in messages; `node` must outlive this.
  PackageNode(const std::string& packageName, const std::string& packagePath, const nlohmann::json& node,
              const std::string& branch);

  // The branch's value when `branched` and the branch has one, else the node's; null when absent.
  const nlohmann::json* find(const char* key, bool branched = false) const;
  bool has(const char* key) const;

  std::string string(const char* key, std::string fallback, bool branched = false) const;
  double number(const char* key, double fallback) const;
  bool boolean(const char* key, bool fallback) const;
  // A colour written "#RRGGBB" or "#RRGGBBAA"; nothing when absent or malformed (warned).
  std::optional<Color> color(const char* key) const;
  // Page texts: the node's `pageTexts` pages, with the branch's `pages` laid over them.
  std::map<int, std::string> pages() const;

  // The controller that the gear field `key` (`showOn`, `pageTexts`: {"controller": name, ...})
  // names, looked up from `element` (itself when it is a container, else its parent) upwards;
  // null, with a warning, when the field is malformed or no enclosing component has it.
  std::shared_ptr<Controller> gearController(const char* key, const Element& element) const;

  void warn(const std::string& key, const char* expected) const;
  // The node's "name", or empty.
  const std::string& where() const { return where_; }

 private:
  const std::string& packageName_;
  const std::string& packagePath_;
  const nlohmann::json& node_;
  const nlohmann::json* override_ = nullptr;
  std::string where_;
};

// "#RRGGBB" or "#RRGGBBAA" (hexadecimal, either case); nothing for any other text.
std::optional<Color> parseColor(std::string_view text);

}  // namespace engine::ui
