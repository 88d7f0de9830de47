#pragma once
// A UI package: named component descriptions read from one JSON file (the format is in
// docs/ui-packages.md). Every createComponent builds a fresh tree, applying the branch
// (language variant) selected at that moment.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ui/Container.h"

namespace engine::ui {

class Package {
 public:
  // Parses a package file; null with the reason in `error` (which names `path`).
  static std::shared_ptr<Package> parse(const std::string& text, const std::string& path, std::string* error);

  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }  // the resource path it was added by
  const std::vector<std::string>& branches() const { return branches_; }
  const std::vector<std::string>& fonts() const { return fonts_; }
  std::vector<std::string> componentNames() const;
  bool hasComponent(const std::string& componentName) const;
  // The resource path of an image the package lists ("ui://<package>/<image>"), or empty.
  std::string imagePath(const std::string& imageName) const;

  // Builds the component with `branch` applied (the main branch or an unknown one: the base
  // texts); null, with an error logged, when the component is unknown.
  std::shared_ptr<Container> createComponent(const std::string& componentName, const std::string& branch) const;

 private:
  void fill(Container& container, const nlohmann::json& def, const std::string& branch, int depth,
            std::vector<std::pair<std::shared_ptr<Element>, const nlohmann::json*>>& gears) const;
  void applyFields(Element& element, const nlohmann::json& node, const std::string& branch) const;
  std::shared_ptr<Element> build(const nlohmann::json& node, const std::string& branch, int depth,
                                 std::vector<std::pair<std::shared_ptr<Element>, const nlohmann::json*>>& gears) const;
  std::shared_ptr<Container> buildComponent(const std::string& componentName, const nlohmann::json& node,
                                            const std::string& branch, int depth,
                                            std::vector<std::pair<std::shared_ptr<Element>, const nlohmann::json*>>& gears) const;

  std::string name_;
  std::string path_;
  std::vector<std::string> branches_;
  std::vector<std::string> fonts_;
  std::map<std::string, std::string> images_;
  nlohmann::json components_;
  // Elements the tree being built may still take: components that each hold a few copies of the
  // next would otherwise grow a tree of millions from a file of a few lines.
  mutable int elementBudget_ = 0;
};

}  // namespace engine::ui
