// Text assets, shaders and templates for scripts.

#include "engine/assets/Shader.h"
#include "engine/assets/TemplateAsset.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/SceneObject.h"
#include "engine/lua/Publish.h"

namespace engine {

// Publishes three asset types that share only the Object base.
void publishTextAssets(lua::Publisher& lua) {
  // Both getters return a copy made at each access, so reading a large file repeatedly copies it
  // repeatedly. The string is built from the full byte range, so zero bytes inside it do not cut
  // it short.
  lua.publish<TextAsset>("TextAsset", "The contents of a text or binary file of the resources or a bundle.")
      .base<Object>()
      .property("text", [](const TextAsset& t) { return t.text(); }, "Its bytes as a string.")
      .property("bytes", [](const TextAsset& t) { return t.bytes(); }, "Its bytes (a byte string).");
  lua.publish<Shader>("Shader", "A shader program as its source text (nothing is compiled here).")
      .base<Object>()
      .property("source", [](const Shader& s) { return s.source(); }, "The program's source text.");
  // Setting active writes into the held template: it affects later clones, not those already made.
  // Instantiate returns a plain pointer, not an lua::Owned, because the engine's scene owns the
  // clone.
  lua.publish<TemplateAsset>("TemplateAsset", "A scene-object template held as an asset.")
      .base<Object>()
      .property("active", [](const TemplateAsset& t) { return t.active(); },
                [](TemplateAsset& t, bool a) { t.setActive(a); }, "Whether clones start active.")
      .method("Instantiate", [](const TemplateAsset& t) { return t.instantiate(); },
              "A new root object built from the template; an error for an unknown component type.");
}

}  // namespace engine
