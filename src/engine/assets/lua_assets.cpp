// The assets room's Lua surface: textures and image files, sprites and their renderer,
// cameras, text assets, materials, shaders, templates, built-in resources and bundle archives.

#include "engine/lua/Registries.h"

namespace engine {

void publishTextures(lua::Publisher& lua);        // Texture_lua.cpp
void publishSprites(lua::Publisher& lua);         // Sprite_lua.cpp
void publishCameras(lua::Publisher& lua);         // Camera_lua.cpp
void publishTextAssets(lua::Publisher& lua);      // TextAsset_lua.cpp
void publishMaterials(lua::Publisher& lua);       // Material_lua.cpp
void publishResources(lua::Publisher& lua);       // Resources_lua.cpp
void publishBundleArchives(lua::Publisher& lua);  // BundleArchive_lua.cpp

}  // namespace engine

namespace engine::lua {

void publishEngineAssets(Publisher& lua) {
  publishTextures(lua);
  publishSprites(lua);
  publishCameras(lua);
  publishTextAssets(lua);
  publishMaterials(lua);
  publishResources(lua);
  publishBundleArchives(lua);
}

}  // namespace engine::lua
