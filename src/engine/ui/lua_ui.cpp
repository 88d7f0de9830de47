// The UI toolkit's Lua surface: packages, the root, and the element kinds.

#include "engine/lua/Registries.h"

namespace engine::ui::binding {

void publishElements(engine::lua::Publisher& lua);     // Element_lua.cpp
void publishTextFields(engine::lua::Publisher& lua);   // TextField_lua.cpp
void publishButtons(engine::lua::Publisher& lua);      // Button_lua.cpp
void publishProgressBars(engine::lua::Publisher& lua); // ProgressBar_lua.cpp
void publishLoaders(engine::lua::Publisher& lua);      // Loader_lua.cpp
void publishPackages(engine::lua::Publisher& lua);     // Packages_lua.cpp
void publishRoot(engine::lua::Publisher& lua);         // Root_lua.cpp

}  // namespace engine::ui::binding

namespace engine::lua {

void publishEngineUi(Publisher& lua) {
  using namespace engine::ui::binding;
  publishElements(lua);
  publishTextFields(lua);
  publishButtons(lua);
  publishProgressBars(lua);
  publishLoaders(lua);
  publishPackages(lua);
  publishRoot(lua);
}

}  // namespace engine::lua
