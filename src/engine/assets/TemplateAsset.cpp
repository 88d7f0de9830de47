/*
 * Clones the held template through the current engine and gives the clone the asset's name.
 */
#include "engine/assets/TemplateAsset.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace engine {

SceneObject* TemplateAsset::instantiate() const {
  SceneObject* clone = Engine::current().instantiate(description_);
  // The name in the template is provisional: it is replaced once the tree has been built.
  clone->setName(name());
  return clone;
}

}  // namespace engine
