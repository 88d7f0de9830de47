// The download room's Lua surface: the HTTP helper and the image downloader.

#include "shell/lua/Registries.h"

namespace shell {

void publishHttpProxy(engine::lua::Publisher& lua);        // HttpProxy_lua.cpp
void publishImageDownloader(engine::lua::Publisher& lua);  // ImageDownloader_lua.cpp

void publishDownload(engine::lua::Publisher& lua) {
  publishHttpProxy(lua);
  publishImageDownloader(lua);
}

}  // namespace shell
