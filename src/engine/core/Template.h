#pragma once
// Templates: descriptions of scene objects that the engine instantiates, and the registry
// that maps component type names to factories.
//
// A template is JSON:
//   { "name": "Camera", "active": true, "layer": 0,
//     "components": [ { "type": "GameCamera", "<field>": <value>, ... } ],
//     "children": [ <template>, ... ] }

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Component;

using Template = nlohmann::json;

class ComponentRegistry {
 public:
  using Factory = std::function<std::shared_ptr<Component>()>;

  template <class T>
  void add(const std::string& typeName) {
    factories_[typeName] = [] { return std::make_shared<T>(); };
  }
  void add(const std::string& typeName, Factory factory) { factories_[typeName] = std::move(factory); }
  std::shared_ptr<Component> create(const std::string& typeName) const;
  bool has(const std::string& typeName) const { return factories_.count(typeName) != 0; }

 private:
  std::map<std::string, Factory> factories_;
};

// The built-in resources' templates: registered in code, or read as "<name>.template.json"
// through the resource reader that the host installs.
class TemplateStore {
 public:
  using Reader = std::function<std::optional<std::string>(const std::string& relativePath)>;

  void add(const std::string& name, Template description) { templates_[name] = std::move(description); }
  void setReader(Reader reader) { reader_ = std::move(reader); }
  // The template, or nothing when no template of that name exists or it is malformed (logged).
  std::optional<Template> load(const std::string& name) const;

 private:
  std::map<std::string, Template> templates_;
  Reader reader_;
};

}  // namespace engine
