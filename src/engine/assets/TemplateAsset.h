#pragma once
// A scene-object template held as an asset (loaded from a bundle archive): the engine's JSON
// form of a scene object (docs/engine-core.md, Templates), cloned with instantiate().

#include <string>

#include "engine/core/Object.h"
#include "engine/core/Template.h"
#include "engine/core/TypeName.h"

namespace engine {

class SceneObject;

class TemplateAsset : public Object {
  ENGINE_TYPE_NAME("TemplateAsset")

 public:
  TemplateAsset(std::string name, Template description)
      : Object(std::move(name)), description_(std::move(description)) {}

  const Template& description() const { return description_; }

  // The template's own active flag: clones start active or inactive by it.
  bool active() const { return description_.value("active", true); }
  void setActive(bool active) { description_["active"] = active; }

  // A new root object built from the template in the current engine's scene, named like the
  // asset (no suffix). Throws ArgumentError for an unknown component type; nothing
  // half-built is left behind.
  SceneObject* instantiate() const;

 private:
  Template description_;
};

}  // namespace engine
