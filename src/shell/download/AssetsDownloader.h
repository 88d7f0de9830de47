#pragma once
// One download task: a list of manifest entries fetched from a resource base URL into the
// persistent data directory, at most MAX_LOADING_NUM at a time. A file that fails is fetched
// again at once, MAX_FAILED_NUM times in a row, then the task pauses new fetches and calls
// onError until its owner calls ContinueDownload. onLoadUpdate runs every frame, onSaveOver
// once when every file is stored. A record file lists the stored files; scripts can move
// files to the head of the queue (front files) and hear when a watched group of them is in.
//
// Every file is checked before it is stored: its size against the entry's when that is
// above 0, its MD5 against the entry's when that is 32 hex digits; a mismatch is a failed
// fetch. A path that is absolute or leaves the data directory is refused the same way, and
// nothing is written outside the directory. The body streams into a staging file beside the
// target, named after the expected MD5, and a worker of the engine's job service checks it
// and renames it into place (downloadstaging, DownloadStaging.h). A transfer that breaks off
// keeps what arrived, so the next attempt (in this run or the next) asks only for the rest
// with a Range request, and only while the manifest names the same MD5. The record file is a
// DownloadRecord.
//
// Pacing. Without a frame budget each frame finalises at most one arrived file per task, and a
// free slot is refilled only by a finalisation. With one (the build setting
// "downloadFrameBudgetMs", or setFrameBudgetMs) each frame finalises as many arrived files as
// fit in that many milliseconds (at least one), and a slot is refilled as soon as its transfer
// ends: up to BUDGETED_REQUESTS requests are handed to the network at once (currentLoadingNum
// counts them), sharing MAX_LOADING_NUM transfer slots (engine::TransferSlots), so the next
// transfer starts on the network thread without waiting for a frame. Front files go ahead of
// the requests waiting for a slot.
//
// With a budget a large file (over 256 KiB) is hashed as it arrives and checked, flushed and
// moved into place by its request's file step, before the request reports done.
//
// Durability comes in batches. A worker flushes each checked file before renaming it into
// place; a frame step syncs the folders of the files stored since the last step once, before
// it records any of them, and flushes the record once at its end. So the record never lists a
// file that a power cut could take back, and everything is durable before onSaveOver (the
// owner's commit) runs.
//
// Main thread only. The owner creates a scene object per task, adds this component and
// destroys the object when the task is over.

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/storage/FileSink.h"
#include "engine/web/WebRequest.h"
#include "shell/download/DownloadRecord.h"
#include "shell/download/ManifestEntries.h"
#include "shell/records/ManifestConfig.h"

namespace shell {

class AssetsDownloader : public engine::Component {
  ENGINE_TYPE_NAME("AssetsDownloader")

 public:
  static constexpr int MAX_LOADING_NUM = 4;
  static constexpr int MAX_FAILED_NUM = 3;
  // With a frame budget: requests handed to the network at once, of which MAX_LOADING_NUM
  // transfer while the rest wait for a slot on the network thread.
  static constexpr int BUDGETED_REQUESTS = 256;

  // A file that needs no fetch, waiting to be counted.
  struct DownloadItem {
    std::function<void()> callBack;
  };

  bool IsAutoLoading = true;
  std::string loadCatchFile = "donwload_cache.txt";
  std::vector<ManifestConfig> totalList;
  std::unordered_map<std::string, ManifestConfig> totalDic;
  std::unordered_map<std::string, bool> loadedDic;
  std::unordered_map<std::string, bool> taskDic;
  std::unordered_map<std::string, int> failedDic;
  std::optional<std::vector<ManifestConfig>> frontLoadList;                      // newest request first
  std::optional<std::unordered_map<std::string, ManifestConfig>> frontLoadDic;  // the watched group
  std::function<void()> onSaveOver;
  std::function<void()> onLoadUpdate;
  std::function<void()> onError;
  int loadedNum = 0;
  int currentLoadingNum = 0;
  double loadedSize = 0;
  double totalSize = 0;
  bool isDownloadError = false;
  std::string taskId = "";
  std::string preUrl = "";
  std::string platfomId = "";
  std::string persistentPath = "";
  std::string cacheSavePath = "";  // empty when the task id would put the record outside the data directory
  // The current text of the record file (",a,b").
  const std::string& loadedStr() const { return record_.text(); }
  std::vector<DownloadItem> downloadList;
  std::deque<std::function<void()>> downLoadListCheckQueue;

  // Finalisation steps of completed fetches, per task id, one run per frame; shared by every
  // component of the same task id. Class-wide (one table per engine).
  static std::unordered_map<std::string, std::deque<std::function<void()>>>& nextFrameCallDic();

  // --- set-up and control, by the owner ---
  // Takes the task; a path listed twice is an ArgumentError and the set-up stops there.
  void SetDownLoads(const std::string& taskId, const std::string& platfomId, const std::string& preUrl,
                    std::vector<ManifestConfig> assetsList);
  // Deletes the record file; the text in memory stays.
  void ClearDownLoadRecord();
  // Reads the record file: its paths count as done, without a fetch, when the walk reaches them.
  void Init();
  // onLoadUpdate may be empty; onError must be given.
  void StarDownLoad(std::function<void()> onSaveOver, std::function<void()> onLoadUpdate,
                    std::function<void()> onError);
  // The answer to onError: walk the whole list again, with fresh attempts for the failed file,
  // starting fetches only in the slots that the fetches still in flight leave free.
  void ContinueDownload();
  void StopAutoDownload() { IsAutoLoading = false; }
  bool IsAutoDownload() const { return IsAutoLoading; }
  // Asks for one file ahead of the list (ignored when done, unknown, or already fetching).
  void AddInFrontAssets(const std::string& frontPath);
  // The current front files become the watched group; its completion sends the front event.
  void RecordFrontAssets();
  void ClearFrontAssetsList();

  // --- internal steps ---
  void DownLoadAssets();
  void LoadSingleAssets(const ManifestConfig& assets);
  void OnLoadError(const std::string& loadIndex);
  // A finished request succeeded: no connection, protocol or data-processing error, and
  // response code 0 (a local read) or 200.
  static bool IsSuccess(const engine::WebRequest& request);
  // Records a stored file and goes on with the next; false (logged) when the record cannot be
  // written.
  bool CheckLoad(const std::string& loadedPath);
  // Replaces the file with `saveStr` (a plain write); a failure names the path and the reason.
  static engine::Status SaveStrToFile(const std::string& savePath, const std::string& saveStr);

  // --- pacing and durability, for the owner (not published to scripts) ---
  // Milliseconds of main-thread work a frame may spend finalising arrived files; 0: one file a
  // frame, slots refilled by finalisations only. SetDownLoads takes it from the build settings.
  void setFrameBudgetMs(int ms) { frameBudgetMs_ = ms; }
  int frameBudgetMs() const { return frameBudgetMs_; }
  // The longest time one frame step spent finalising files (syncs included), in milliseconds.
  double longestFinalisationMs() const { return longestFinalisationMs_; }
  // The file-system calls that store, sync and record files (a test watches them); null: the
  // operating system's. Before StarDownLoad; must outlive the task's file work.
  void setFileSystemCalls(engine::FileSystemCalls* calls);

  // The URL of a manifest path: `preUrl` + "/" + the path, each segment percent-encoded.
  std::string UrlOf(const std::string& path) const;

  ~AssetsDownloader() override;

 protected:
  void onUpdate() override;
  void onDestroy() override;

 private:
  std::deque<std::function<void()>>& taskQueue();
  void FetchDone(const ManifestConfig& entry, const std::shared_ptr<engine::WebRequest>& request,
                 const std::string& staging, const std::string& target, bool storedByRequest);
  void Stored(const ManifestConfig& entry, const std::shared_ptr<engine::WebRequest>& request,
              const std::string& folder);
  void Finalise(const ManifestConfig& entry, const std::shared_ptr<engine::WebRequest>& request);
  void FetchFailed(const std::string& path, const std::string& reason);
  // Counts a file that needed no fetch; `refill` when its count stands for a fetch slot.
  void CountDone(const ManifestConfig& entry, bool refill);
  // Adds a stored file to the record; a failure when the record cannot be written.
  engine::Status RecordStored(const std::string& path);
  void AfterCounted(const std::string& path, bool refill);
  void RemoveStaleStaging();
  // Syncs the folders of the files stored since the last call, so their names are durable.
  void SyncStoredFolders();
  // Those folders, and the first time the folders above them up to the data directory.
  std::set<std::string> TakeFoldersToSync();
  // With a budget: a job syncs the folders, then writes and flushes the record; the planner
  // hears of the files when it is done. One at a time, at most one a frame.
  void SubmitBatch();
  // Calls onSaveOver once, everything durable first.
  void SaveOver();
  // Flushes what the record wrote since the last call (logged when it cannot).
  void SyncRecord();
  // Runs the steps of `queue` the frame allows: one, or as many as the budget holds.
  template <typename Queue, typename Run>
  void RunPaced(Queue& queue, Run run, std::chrono::steady_clock::time_point frameStart);

  DownloadRecord record_;
  manifestentries::ShellFiles shellFiles_;  // of the data directory, taken when the list is set
  std::unordered_map<std::string, std::size_t> indexOf_;  // path -> position in totalList
  std::size_t walkFrom_ = 0;  // every entry before it is handed to a fetch or counted
  // Requests of this task from their start to their finalisation.
  std::unordered_map<std::string, std::shared_ptr<engine::WebRequest>> requests_;
  int frameBudgetMs_ = 0;
  double longestFinalisationMs_ = 0;
  engine::FileSystemCalls* calls_ = nullptr;
  std::shared_ptr<engine::TransferSlots> slots_;  // with a budget
  bool takingFront_ = false;                     // LoadSingleAssets is given a front file
  int FetchLimit() const { return frameBudgetMs_ > 0 ? BUDGETED_REQUESTS : MAX_LOADING_NUM; }
  std::set<std::string> unsyncedFolders_;  // of files renamed into place and not yet recorded
  std::set<std::string> syncedFolders_;    // synced once, with the folders above them
  std::vector<std::string> unreported_;    // counted, waiting for the batch that makes them durable
  bool batchRunning_ = false;
};

}  // namespace shell
