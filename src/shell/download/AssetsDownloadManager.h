#pragma once
// The planner of deferred downloads: the service that keeps track, across runs, of the files
// the hot update left to download while the game runs.
//
// It hands the boot flow the deferred files still missing ("manifest_later" without the
// paths of "later_been_loaded_files", or the lists of this run's manifest check); hears of
// every file a download queue stores, writes the deferred ones to "later_been_loaded_files"
// (at most once a frame) and deletes both files when nothing is deferred any more; announces
// a deferred bundle once its archive and its ".manifest" partner are both stored; keeps an
// index of the full local manifest by path, built on the job service on a device, and
// converts asset paths to bundle names for scripts.
//
// Main thread, except the index worker: it builds its map privately and publishes it with
// one atomic store of the map followed by a release store of the ready flag; readers load
// the map with acquire ordering and never see a half-built one. Every request for an index
// (a start, the lists of a manifest check) supersedes the ones before it: the job of an
// older request publishes nothing and reports nothing as ready, so the newest request's
// index is the one that stays.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/TypeName.h"
#include "shell/core/Singleton.h"
#include "shell/download/CommaListFile.h"
#include "shell/download/ManifestDic.h"
#include "shell/records/ManifestConfig.h"

namespace shell {

class AssetsDownloadManager : public Singleton<AssetsDownloadManager> {
  ENGINE_TYPE_NAME("AssetsDownloadManager")

 public:
  using ManifestDic = shell::ManifestDic;

  static constexpr const char* LATER_MANIFEST_NAME = "manifest_later";
  static constexpr const char* BEEN_LOADED_CACHE = "later_been_loaded_files";

  std::string manifestLaterPath;     // set with the lists
  std::string laterBeenLoadedPath;   // set with the lists
  std::string laterBeenLoadStr = "";
  bool hasNewTask = false;
  bool waitForNextFrame = false;
  std::optional<std::unordered_map<std::string, bool>> toSaveDic;
  std::optional<std::unordered_map<std::string, std::string>> recordDic;  // bundle name -> asset path
  std::optional<std::vector<ManifestConfig>> laterList;
  ManifestDic laterDic;

  // The bundle manager's dependency record of a bundle file name, as its debug name (the
  // bundle's asset path); nothing when it has no such record. Set by the game start, which
  // owns the bundle manager; unset, no completed-bundle event is sent.
  std::function<std::optional<std::string>(const std::string& bundleName)> bundleDebugNameOf;

  // The index of the full manifest, as published (an empty map before any).
  std::shared_ptr<const ManifestDic> fullDic() const;
  bool isFullManifestLoading() const;
  bool isFullManifestReady() const;

  // Takes over this run's lists from the manifest check. The been-loaded text starts afresh:
  // the check has already taken the stored deferred files out of the list it hands over.
  void SetManifestLists(std::vector<ManifestConfig> laterList, ManifestDic fullDic, ManifestDic laterDic);
  // The deferred files still missing; reads the two files on the first call after a start or
  // Dispose (when no manifest check set the lists).
  std::vector<ManifestConfig> CheckLoadingList();
  // Builds the index of the local manifest on the job service (nothing when one is building
  // or ready).
  void StartLoadFullManifestIndexAsync(const std::string& localPath);
  // A download queue stored `filePath`.
  void SetAssetBeenLoad(const std::string& filePath);
  bool IsFileNeedDownload(const std::string& filePath) const;
  bool IsFileExist(const std::string& filePath) const;
  std::optional<ManifestConfig> GetManifestConfigOfFilePath(const std::string& filePath) const;
  std::string GetAbNameByPathAndRecord(const std::string& path);
  std::string GetPathByAbName(const std::string& abName) const;
  void SaveLaterLoadList();
  void ClearLaterManifest();
  void Dispose();

  // The deferred entries of "manifest_later" in `persistentDir` whose paths
  // "later_been_loaded_files" does not list, in file order (a path listed twice once). None
  // when there is no "manifest_later"; empty, logged, when it is not a manifest.
  static std::optional<std::vector<ManifestConfig>> ReadOwedLaterList(const std::string& persistentDir,
                                                                      std::string* beenLoadedText = nullptr);

 protected:
  void onUpdate() override;

 private:
  struct FullIndex {
    std::atomic<std::shared_ptr<const ManifestDic>> dic{std::make_shared<const ManifestDic>()};
    std::atomic<bool> loading{false};
    std::atomic<bool> ready{false};
    std::mutex publishMutex;       // guards generation, and each publication of dic, ready and loading
    std::uint64_t generation = 0;  // the newest request for an index

    // A new request: every job started before it is superseded. Returns its generation.
    std::uint64_t supersede();
    // Publishes `index` (and ready) for the request of `generation`, unless a newer one came.
    bool publish(std::uint64_t generation, std::shared_ptr<const ManifestDic> index, bool isReady);
  };

  void SetPaths();
  void LoadFullManifestNow(const std::string& localPath);
  // Starts an index job that supersedes every earlier one; `emptyMeanwhile` also shows an
  // empty, not ready, index until it publishes.
  void StartIndexJob(const std::string& localPath, bool emptyMeanwhile);

  std::shared_ptr<FullIndex> full_ = std::make_shared<FullIndex>();
  CommaListFile beenLoaded_;
  std::string pendingBeenLoaded_;  // the tail of laterBeenLoadStr not written yet
};

}  // namespace shell
