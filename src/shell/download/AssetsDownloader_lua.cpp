// AssetsDownloader for scripts: the queue that fetches the deferred files while the game runs.

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/lua/Publish.h"
#include "shell/download/AssetsDownloader.h"

namespace shell {

void publishAssetsDownloader(engine::lua::Publisher& lua) {
  using D = AssetsDownloader;
  lua.publish<D>("AssetsDownloader", "Fetches a list of manifest entries into the data directory, four at a time.")
      .base<engine::Component>()  // the engine's object and component members
      .factory(
          [](const std::string& objectName) -> D* {
            return engine::SceneObject::create(objectName)->addComponent<D>();
          },
          "A queue on a new scene object of that name (Destroy removes both).", {"objectName"})
      .method("Destroy", [](D& d) { engine::destroy(d.sceneObject()); }, "Removes the queue and its scene object.")
      .method("SetDownLoads", &D::SetDownLoads, "Takes the task: taskId, platformId, preUrl, list of ManifestConfig.",
              {"taskId", "platfomId", "preUrl", "assetsList"})
      .method("ClearDownLoadRecord", &D::ClearDownLoadRecord, "Deletes the task's record file.")
      .method("Init", &D::Init, "Reads the record file: its paths count as stored.")
      .method("StarDownLoad", &D::StarDownLoad, "Starts: onSaveOver(), onLoadUpdate() each frame (may be nil), onError().",
              {"onSaveOver", "onLoadUpdate", "onError"})
      .method("ContinueDownload", &D::ContinueDownload, "The answer to onError: fresh attempts for the failed file.")
      .method("StopAutoDownload", &D::StopAutoDownload, "Only front files are fetched from now on.")
      .method("IsAutoDownload", &D::IsAutoDownload, "False after StopAutoDownload.")
      .method("AddInFrontAssets", &D::AddInFrontAssets, "Asks for one path ahead of the list.", {"frontPath"})
      .method("RecordFrontAssets", &D::RecordFrontAssets, "The current front files become the watched group.")
      .method("ClearFrontAssetsList", &D::ClearFrontAssetsList, "Forgets the front files.")
      .readOnlyField("loadedSize", &D::loadedSize, "Bytes stored so far.")
      .readOnlyField("totalSize", &D::totalSize, "Bytes of the whole list.")
      .readOnlyField("loadedNum", &D::loadedNum, "Files counted so far.");
}

}  // namespace shell
