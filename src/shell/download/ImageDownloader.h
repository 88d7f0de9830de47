#pragma once
// Fetches a batch of remote images for the scripts and keeps them as files in the persistent
// data directory (the cache folder), so that a later batch naming the same images reads them
// from disk; cached images that a later batch with the same key no longer names are deleted.
// The scripts get every image of the batch at once, as bytes, when all are available, or one
// failure call when an image could not be had.
//
// File reads, writes and deletions are jobs of the engine's job service; their results wait
// in _executeOnMainThread, and the frame step runs one of them per frame. Everything the
// scripts see happens on the main thread.
//
// Cache names come from scripts and servers: a name that is empty, absolute, or has a ".."
// part is refused, and the batch fails; so is an address that is not http or https. Every
// task is checked when the batch starts and again when it is taken, so one added later is
// held to the same rules. A failed cache read or write counts as a failed attempt of its
// image, and StartDownLoad starts its batch over (dropping what an earlier start still had
// under way), so a batch always ends in exactly one of its two callbacks.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/RecordFields.h"
#include "engine/core/Result.h"
#include "engine/core/TypeName.h"
#include "shell/core/Singleton.h"

namespace engine {
class WebRequest;
}

namespace shell {

class ImageDownloader : public Singleton<ImageDownloader> {
  ENGINE_TYPE_NAME("ImageDownloader")

 public:
  // One image to fetch from preUrl + fileName and keep under fileName in the cache folder.
  struct LoadTask {
    std::string title;  // the image's key within the batch
    std::string preUrl;
    std::string fileName;  // relative, "/"-separated

    static constexpr auto fields() {
      using C = LoadTask;
      return engine::fieldTable(
          engine::field("title", &C::title, "the image's key within the batch"),
          engine::field("preUrl", &C::preUrl, "the address the file name is appended to"),
          engine::field("fileName", &C::fileName, "the file below the cache folder, and the address's tail"));
    }
  };

  // One available image.
  struct OverTask {
    std::string title;
    std::string fileName;
    std::vector<std::uint8_t> srouceByte;

    static constexpr auto fields() {
      using C = OverTask;
      return engine::fieldTable(engine::field("title", &C::title, "the task's title"),
                                engine::field("fileName", &C::fileName, "the task's file name"),
                                engine::field("srouceByte", &C::srouceByte, "the image file's bytes"));
    }
  };

  using TaskOverCallBack = std::function<void(const std::vector<OverTask>& overTaskList)>;

  // Fetches started at once when a batch starts; class-wide, scripts may change it.
  static inline int maxDownloadNum = 5;
  // Failed attempts of one image after which the batch fails.
  int maxFailedNum = 3;
  // Time-out of one fetch, in seconds.
  static constexpr int kFetchTimeoutSeconds = 5;
  // A cached file larger than this is not read back (it cannot be an image we stored).
  static constexpr std::uintmax_t kMaxCachedBytes = std::uintmax_t(256) << 20;

  // Steps handed back by file jobs, run one per frame.
  std::deque<std::function<void()>> _executeOnMainThread;
  // The step taken from the queue in this frame.
  std::function<void()> mainThreadCall;

  TaskOverCallBack _successCallBack;
  std::function<void()> _failedCallBack;
  std::string _downloadKey;   // settings-store key of the last completed batch's file names
  std::string persistentPath;  // the cache folder
  bool _allLoaded = false;
  bool isDownloadError = false;

  std::vector<LoadTask> downloadTaskList;
  std::map<std::string, bool> beenLoadedDic;  // titles started: in flight, fetched or read from the cache
  std::map<std::string, int> failedDic;       // failed attempts per title
  std::vector<OverTask> beenloadedImgs;       // in the order the images became available

  // Takes the persistent data directory as the cache folder and keeps the callbacks and key.
  void SetDownloadCallBacks(TaskOverCallBack successCallBack, std::function<void()> failedCallBack,
                            const std::string& downloadKey);
  // Starts a new, empty batch.
  void ClearTasks();
  void AddDownloadTask(const LoadTask& loadTask);
  void StartDownLoad();

  // The cache file of `fileName` below `cacheFolder`, or why there is none: the name is empty,
  // absolute, holds a NUL, has a ".." part or names no file (ends in "/" or ".").
  static engine::Result<std::filesystem::path> CachePath(const std::filesystem::path& cacheFolder,
                                                         const std::string& fileName);

 protected:
  void onUpdate() override;

 private:
  void FetchStep();
  void OnFetched(std::uint64_t batch, const LoadTask& task, const std::shared_ptr<engine::WebRequest>& request);
  void SubmitWrite(const std::string& path);
  void OnWritten(const std::string& path, const engine::Status& written);
  void OnStored(std::uint64_t batch, OverTask image, const engine::Status& written);
  void OnCacheRead(std::uint64_t batch, OverTask image, const engine::Status& read);
  void FailureStep(const std::string& title);
  void CheckStep();
  // Fails the batch once: logs "[ImageDownloader] " + why, the failure callback in a later frame.
  void FailBatch(const std::string& why);
  // Whether a task can be fetched, or why not (its cache name or its address).
  engine::Status CheckTask(const LoadTask& task) const;
  // Queues `step` for the frame step, unless a newer batch has started by then.
  void HandBack(std::uint64_t batch, std::function<void()> step);
  std::filesystem::path CacheFolder() const;

  std::uint64_t batch_ = 0;  // counts batches, so results of an older one are dropped

  // Writes by cache file: the first is being written, the others wait for it, so two images
  // kept under one name never write the file at the same time.
  struct PendingWrite {
    std::uint64_t batch;
    LoadTask task;
    std::vector<std::uint8_t> bytes;
  };
  std::map<std::string, std::deque<PendingWrite>> writes_;
};

}  // namespace shell
