// ImageDownloader for scripts: batches of remote images with a disk cache.

#include "engine/lua/LuaStringMap.h"
#include "engine/lua/Publish.h"
#include "shell/download/ImageDownloader.h"

namespace shell {

void publishImageDownloader(engine::lua::Publisher& lua) {
  using D = ImageDownloader;
  lua.publish<D::LoadTask>("ImageDownloader.LoadTask", "One image of a batch: fetched from preUrl .. fileName.")
      .constructor<>("An empty task.")
      .fields(D::LoadTask::fields());
  lua.publish<D::OverTask>("ImageDownloader.OverTask", "One available image of a batch.")
      .constructor<>("An empty image.")
      .fields(D::OverTask::fields());
  // The records go first: their dotted paths make a plain ImageDownloader table, which the
  // class then replaces; the class reaches them again through its two static properties.
  const engine::lua::LuaRef loadTask = lua.env().getGlobal("LoadTask");
  const engine::lua::LuaRef overTask = lua.env().getGlobal("OverTask");
  lua.publish<D>("ImageDownloader", "Fetches batches of remote images and keeps them in the data directory.")
      .base<engine::Component>()  // the engine's object and component members
      .singleton(&D::Instance, "The one image downloader.")
      .staticProperty("LoadTask", [loadTask] { return loadTask; }, "The class ImageDownloader.LoadTask.")
      .staticProperty("OverTask", [overTask] { return overTask; }, "The class ImageDownloader.OverTask.")
      .method("SetDownloadCallBacks", &D::SetDownloadCallBacks,
              "success(images) once a batch is complete, failed() when it cannot be; key names the batch in the settings.",
              {"successCallBack", "failedCallBack", "downloadKey"})
      .method("ClearTasks", &D::ClearTasks, "Starts a new, empty batch.")
      .method("AddDownloadTask", &D::AddDownloadTask, "Adds an ImageDownloader.LoadTask to the batch.", {"loadTask"})
      .method("StartDownLoad", &D::StartDownLoad, "Starts the batch: cached images from disk, the others fetched.")
      .field("downloadTaskList", &D::downloadTaskList, "The batch's tasks, in the order added.")
      .field("beenLoadedDic", &D::beenLoadedDic, "Titles started (a copy; assign a table to replace it).")
      .field("failedDic", &D::failedDic, "Failed attempts per title (a copy; assign a table to replace it).")
      .field("beenloadedImgs", &D::beenloadedImgs, "The images available so far, in the order they became available.")
      .staticField("maxDownloadNum", &D::maxDownloadNum, "Fetches started at once when a batch starts (5).");
}

}  // namespace shell
