// Materials for scripts: what tweens and effects read back of a material.

#include <string>

#include "engine/assets/Material.h"
#include "engine/lua/Publish.h"

namespace engine {

void publishMaterials(lua::Publisher& lua) {
  lua.publish<Material>("Material", "A shader and the named colours, numbers and vectors it draws with.")
      .method("GetColor", [](const Material& m, const std::string& p) { return m.color(p); },
              "The colour property of that name (white when never set).")
      .method("GetFloat", [](const Material& m, const std::string& p) { return m.floatValue(p); },
              "The number property of that name (0 when never set).");
}

}  // namespace engine
