// The download room's Lua surface: the HTTP helper, the image downloader, the download queue
// and the planner.

#include "shell/download/lua_download.h"

namespace shell {

void publishHttpProxy(engine::lua::Publisher& lua);        // HttpProxy_lua.cpp
void publishImageDownloader(engine::lua::Publisher& lua);  // ImageDownloader_lua.cpp
void publishAssetsDownloader(engine::lua::Publisher& lua);        // AssetsDownloader_lua.cpp
void publishAssetsDownloadManager(engine::lua::Publisher& lua);   // AssetsDownloadManager_lua.cpp

void publishDownload(engine::lua::Publisher& lua) {
  publishHttpProxy(lua);
  publishImageDownloader(lua);
  publishAssetsDownloader(lua);
  publishAssetsDownloadManager(lua);
}

}  // namespace shell
