// AssetsDownloadManager for scripts: what is still deferred, and where a bundle comes from.

#include "engine/lua/Publish.h"
#include "shell/download/AssetsDownloadManager.h"

namespace shell {

// Binds the download planner to Lua in one chained declaration, so scripts can query the shared
// instance or make it forget its lists. SetAssetBeenLoad, which AssetsDownloader calls after
// storing a file, is not in the chain, so this binding gives scripts no way to mark a file as
// stored.
void publishAssetsDownloadManager(engine::lua::Publisher& lua) {
  using M = AssetsDownloadManager;
  // The quoted names are what scripts call, independent of the C++ names: renaming a member
  // changes only its pointer here, while editing a string breaks scripts that use it.
  lua.publish<M>("AssetsDownloadManager", "The planner of the files deferred to download while the game runs.")
      .base<engine::Component>()  // the engine's object and component members
      .singleton(&M::Instance, "The one planner.")
      .method("IsFileNeedDownload", &M::IsFileNeedDownload, "True while the path is deferred and not stored.",
              {"filePath"})
      .method("IsFileExist", &M::IsFileExist, "True when the full manifest lists the path.", {"filePath"})
      .method("GetManifestConfigOfFilePath", &M::GetManifestConfigOfFilePath, "The manifest entry of a path, or nil.",
              {"filePath"})
      .method("GetAbNameByPathAndRecord", &M::GetAbNameByPathAndRecord, "The bundle file of an asset path, recorded.",
              {"path"})
      .method("GetPathByAbName", &M::GetPathByAbName, "The asset path recorded for a bundle file.", {"abName"})
      .method("CheckLoadingList", &M::CheckLoadingList, "The deferred files still missing.")
      .method("Dispose", &M::Dispose, "Forgets the lists; the next CheckLoadingList reads the files again.");
}

}  // namespace shell
