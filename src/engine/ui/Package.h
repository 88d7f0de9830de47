#pragma once
// A UI package: named component descriptions read from one JSON file (the format is in
// docs/ui-packages.md). Every createComponent builds a fresh tree, applying the branch
// (language variant) selected at that moment.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Result.h"
#include "engine/ui/Container.h"

namespace engine::ui {

class Package {
 public:
  // Parses a package file; or the reason it is not valid (which names `path`). The text is
  // read with the engine's bounded JSON reader.
  static Result<std::shared_ptr<Package>> parse(const std::string& text, const std::string& path);

  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }  // the resource path it was added by
  const std::vector<std::string>& branches() const { return branches_; }
  const std::vector<std::string>& fonts() const { return fonts_; }
  std::vector<std::string> componentNames() const;
  bool hasComponent(const std::string& componentName) const;
  // The resource path of an image the package lists ("ui://<package>/<image>"), or empty.
  std::string imagePath(const std::string& imageName) const;

  // Builds the component with `branch` applied (the main branch or an unknown one: the base
  // texts); null, with an error logged, when the component is unknown or its tree would read
  // more than maxElements() element nodes and controllers.
  std::shared_ptr<Container> createComponent(const std::string& componentName, const std::string& branch) const;

  // The bound of one tree when the package sets no "maxElements", and the most it may set.
  static constexpr int DefaultMaxElements = 10000;
  static constexpr int MaxElementsCeiling = 100000;
  int maxElements() const { return maxElements_; }

 private:
  struct Build;
  // Counts one more node of the tree; false once the tree is over its bound.
  bool take(Build& state) const;
  void fill(Container& container, const nlohmann::json& def, Build& state, int depth) const;
  std::shared_ptr<Element> build(const nlohmann::json& node, Build& state, int depth) const;
  std::shared_ptr<Container> buildComponent(const std::string& componentName, const nlohmann::json& def, Build& state,
                                            int depth) const;

  std::string name_;
  std::string path_;
  std::vector<std::string> branches_;
  std::vector<std::string> fonts_;
  std::map<std::string, std::string> images_;
  nlohmann::json components_;
  int maxElements_ = DefaultMaxElements;
};

}  // namespace engine::ui
