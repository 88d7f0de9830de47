#include "shell/download/ImageDownloader.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <system_error>

#include "engine/core/Engine.h"
#include "shell/core/RequestSuccess.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/storage/SettingsStore.h"
#include "engine/web/WebAddress.h"
#include "engine/web/WebRequest.h"
#include "shell/core/AtomicFileWriter.h"
#include "shell/core/CoroutineReplacer.h"
#include "shell/download/DataDirectoryPath.h"

namespace fs = std::filesystem;

namespace shell {

namespace {


// True when `path` lies inside `folder` once links are resolved, so a link planted in the
// cache folder cannot steer a write or a deletion outside it.
bool staysInside(const fs::path& folder, const fs::path& path) {
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(folder, ec);
  if (ec) return false;
  // Only the parent is resolved, so a link standing at the path itself is not followed here.
  const fs::path parent = fs::weakly_canonical(path.parent_path(), ec);
  if (ec) return false;
  // Compares whole path parts, not characters: for the root /data/cache, the parent /data/cache/a
  // passes and /data/cachex does not. The second test accepts a root that ends in a separator,
  // whose last part is empty.
  auto [r, p] = std::mismatch(root.begin(), root.end(), parent.begin(), parent.end());
  return r == root.end() || (std::next(r) == root.end() && r->empty());
}

engine::Result<std::vector<std::uint8_t>> readWhole(const fs::path& path) {
  using engine::Failure;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return Failure("cannot read " + path.string() + ": not a regular file");
  const auto size = fs::file_size(path, ec);
  if (ec || size > ImageDownloader::kMaxCachedBytes)
    return Failure("cannot read " + path.string() + (ec ? ": " + ec.message() : std::string(": too large")));
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)))
    return Failure("cannot read " + path.string());
  return bytes;
}

engine::Status writeWhole(const fs::path& folder, const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  using engine::Failure;
  if (!staysInside(folder, path)) return Failure("cannot write " + path.string() + ": outside the cache folder");
  std::error_code ec;
  // A folder standing at the file's place is not cleared: it may hold someone's files.
  if (fs::is_directory(path, ec)) return Failure("cannot write " + path.string() + ": a folder is in the way");
  try {
    AtomicFileWriter::WriteAllBytes(path.string(), bytes);
    return engine::Status::success();
  } catch (const std::exception& e) {
    fs::remove(path.string() + ".tmp", ec);
    return Failure(e.what());
  }
}

}  // namespace

engine::Result<fs::path> ImageDownloader::CachePath(const fs::path& cacheFolder, const std::string& fileName) {
  // The download side's one rule for outside names in the data directory.
  if (cacheFolder.empty()) return engine::Failure("no cache folder");
  auto path = ResolveInDataDirectory(cacheFolder.string(), fileName);
  if (!path) return engine::Failure(path.error());
  return fs::path(*path);
}

// Falls back to the engine's data directory while SetDownloadCallBacks has not yet filled
// persistentPath.
fs::path ImageDownloader::CacheFolder() const {
  return persistentPath.empty() ? fs::path(engine::app().persistentDataPath()) : fs::path(persistentPath);
}

void ImageDownloader::SetDownloadCallBacks(TaskOverCallBack successCallBack, std::function<void()> failedCallBack,
                                           const std::string& downloadKey) {
  persistentPath = engine::app().persistentDataPath();
  _successCallBack = std::move(successCallBack);
  _failedCallBack = std::move(failedCallBack);
  _downloadKey = downloadKey;
}

// Leaves writes_ and the step queue alone: writes already queued still reach the disk, and their
// steps are skipped by their batch number.
void ImageDownloader::ClearTasks() {
  ++batch_;  // whatever the previous batch still has in flight is dropped
  downloadTaskList.clear();
  beenLoadedDic.clear();
  failedDic.clear();
  beenloadedImgs.clear();
}

void ImageDownloader::AddDownloadTask(const LoadTask& loadTask) { downloadTaskList.push_back(loadTask); }

engine::Status ImageDownloader::CheckTask(const LoadTask& task) const {
  const fs::path folder = CacheFolder();
  if (folder.empty()) return engine::Failure("the image \"" + task.title + "\": no cache folder");
  if (auto path = ResolveInDataDirectory(folder.string(), task.fileName); !path)
    return engine::Failure("the image \"" + task.title + "\": " + path.error());
  if (engine::WebAddress::parse(task.preUrl + task.fileName).kind != engine::WebAddress::Kind::Http)
    return engine::Failure("the image \"" + task.title + "\" has an address that is not http or https: \"" +
                           task.preUrl + task.fileName + "\"");
  return engine::Status::success();
}

void ImageDownloader::StartDownLoad() {
  const std::uint64_t batch = ++batch_;
  _allLoaded = false;
  isDownloadError = false;
  // The batch starts over: whatever an earlier start still had under way is dropped with the
  // step above, so it must not count as started, failed or available either.
  beenLoadedDic.clear();
  failedDic.clear();
  beenloadedImgs.clear();
  const fs::path folder = CacheFolder();

  // Every task is checked before anything starts: a batch that cannot complete fails at once.
  std::set<std::string> titles;
  for (const auto& task : downloadTaskList) {
    if (!titles.insert(task.title).second)
      return FailBatch("the batch cannot start: the title \"" + task.title + "\" appears twice in the batch");
    if (auto checked = CheckTask(task); !checked) return FailBatch("the batch cannot start: " + checked.error());
  }

  auto& jobs = engine::Engine::current().jobs();
  engine::Handle<ImageDownloader> self(this);
  int toFetch = int(downloadTaskList.size());

  // Stale cache: the files of the last completed batch with this key that this one drops.
  auto* store = engine::SettingsStore::current();
  const std::string last = store ? store->getString(_downloadKey, "") : std::string();
  std::set<std::string> names;
  for (const auto& task : downloadTaskList) names.insert(task.fileName);
  for (std::size_t start = 0; start < last.size();) {
    const std::size_t end = std::min(last.find(';', start), last.size());
    const std::string name = last.substr(start, end - start);
    start = end + 1;
    if (name.empty() || names.count(name)) continue;
    const auto path = CachePath(folder, name);
    if (!path) {
      engine::logWarning("[ImageDownloader] not deleting \"" + name + "\": it is not inside the cache folder");
      continue;
    }
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(*path, ec))) continue;
    jobs.submit("delete a stale image", [folder, path = *path] {
      std::error_code e;
      // Only a file inside the folder is removed; a folder or a link's target is left alone.
      if (fs::is_regular_file(fs::symlink_status(path, e)) && staysInside(folder, path)) fs::remove(path, e);
    });
  }

  // Cache hits: read on a worker and handed back to the main thread.
  for (const auto& task : downloadTaskList) {
    const fs::path path = *CachePath(folder, task.fileName);
    std::error_code ec;
    if (!fs::exists(path, ec)) continue;
    --toFetch;
    beenLoadedDic[task.title] = true;
    jobs.submit(
        "read a cached image", [path] { return readWhole(path); },
        [self, batch, task](engine::Result<std::vector<std::uint8_t>> read) {
          if (auto* me = self.get())
            me->HandBack(batch, [me, batch, task, read = std::move(read)]() mutable {
              const engine::Status outcome(read);
              me->OnCacheRead(batch, OverTask{task.title, task.fileName, std::move(read).valueOr({})}, outcome);
            });
        });
  }

  int startNum = std::min(maxDownloadNum, toFetch);
  engine::logInfo("startNum is " + std::to_string(startNum));
  engine::logInfo("totalNum is " + std::to_string(toFetch));
  engine::logInfo("maxDownloadNum is " + std::to_string(maxDownloadNum));
  if (toFetch > 0 && startNum < 1) {
    engine::logWarning("[ImageDownloader] maxDownloadNum is below 1; starting one fetch so the batch can end");
    startNum = 1;
  }
  for (int i = 0; i < startNum; ++i) FetchStep();
  // Nothing to wait for: the batch is complete as it stands (an empty one included).
  if (downloadTaskList.empty()) HandBack(batch, [this] { CheckStep(); });
}

void ImageDownloader::FetchStep() {
  if (isDownloadError || _allLoaded) return;
  // Tasks may be added after the start (AddDownloadTask, or the scripts' live list): each is
  // checked when it is taken, as the start checked the others. A title that repeats an
  // earlier task's could never be taken, so the batch could never end: it fails.
  std::set<std::string> titles;
  const LoadTask* next = nullptr;
  for (const auto& t : downloadTaskList) {
    if (!titles.insert(t.title).second)
      return FailBatch("the batch fails: the title \"" + t.title + "\" appears twice in the batch");
    if (!beenLoadedDic.count(t.title)) {
      next = &t;
      break;
    }
  }
  if (!next) return;
  if (auto checked = CheckTask(*next); !checked) return FailBatch("the batch fails: " + checked.error());
  const LoadTask task = *next;
  beenLoadedDic[task.title] = true;
  auto request = engine::WebRequest::get(task.preUrl + task.fileName);
  request->setTimeout(kFetchTimeoutSeconds);
  engine::Handle<ImageDownloader> self(this);
  const std::uint64_t batch = batch_;
  CoroutineReplacer::Instance()->AddLoading(request, [self, batch, task, request] {
    if (auto* me = self.get())
      me->OnFetched(batch, task, request);
    else
      request->dispose();
  });
  request->start();
}

void ImageDownloader::OnFetched(std::uint64_t batch, const LoadTask& task,
                                const std::shared_ptr<engine::WebRequest>& request) {
  if (batch != batch_) {
    request->dispose();
    return;
  }
  if (!IsRequestSuccess(*request)) {
    request->dispose();
    beenLoadedDic.erase(task.title);
    FailureStep(task.title);
    return;
  }
  // The image counts as available once it is stored, so a batch never completes on an image
  // whose file could not be written.
  const auto cachePath = CachePath(CacheFolder(), task.fileName);
  if (!cachePath) {  // the cache folder changed under the fetch
    request->dispose();
    return FailBatch("the batch fails: the image \"" + task.title + "\" has no place in the cache folder");
  }
  const std::string path = cachePath->string();
  auto& queue = writes_[path];
  queue.push_back({batch, task, request->data()});
  request->dispose();
  if (queue.size() == 1) SubmitWrite(path);
}

void ImageDownloader::SubmitWrite(const std::string& path) {
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::move(writes_[path].front().bytes));
  engine::Handle<ImageDownloader> self(this);
  engine::Engine::current().jobs().submit(
      "store a downloaded image", [folder = CacheFolder(), path, bytes] { return writeWhole(folder, path, *bytes); },
      [self, path, bytes](engine::Status written) {
        if (auto* me = self.get()) {
          me->writes_[path].front().bytes = std::move(*bytes);
          me->OnWritten(path, written);
        }
      });
}

void ImageDownloader::OnWritten(const std::string& path, const engine::Status& written) {
  auto& queue = writes_[path];
  PendingWrite done = std::move(queue.front());
  queue.pop_front();
  if (queue.empty())
    writes_.erase(path);
  else
    SubmitWrite(path);
  const std::uint64_t batch = done.batch;
  HandBack(batch, [this, batch, done = std::move(done), written]() mutable {
    OnStored(batch, OverTask{done.task.title, done.task.fileName, std::move(done.bytes)}, written);
  });
}

void ImageDownloader::OnStored(std::uint64_t batch, OverTask image, const engine::Status& written) {
  if (batch != batch_) return;
  if (!written) {
    engine::logWarning("[ImageDownloader] cannot keep \"" + image.title + "\": " + written.error());
    beenLoadedDic.erase(image.title);
    FailureStep(image.title);
    return;
  }
  beenloadedImgs.push_back(std::move(image));
  CheckStep();
}

void ImageDownloader::OnCacheRead(std::uint64_t batch, OverTask image, const engine::Status& read) {
  if (batch != batch_) return;
  if (!read) {
    // An unreadable cache file is fetched again.
    engine::logWarning("[ImageDownloader] cannot read the cached \"" + image.title + "\": " + read.error());
    beenLoadedDic.erase(image.title);
    FailureStep(image.title);
    return;
  }
  beenloadedImgs.push_back(std::move(image));
  CheckStep();
}

void ImageDownloader::FailureStep(const std::string& title) {
  if (isDownloadError || _allLoaded) return;
  // With maxFailedNum at 3, failures 1 and 2 lead to another fetch and the third ends the batch. A
  // failed cache read counts too, so such an image has two fetches left.
  const int count = ++failedDic[title];
  if (count < maxFailedNum) {
    FetchStep();
    return;
  }
  // One failure call per batch, however many images fail.
  isDownloadError = true;
  if (_failedCallBack) _failedCallBack();
}

void ImageDownloader::CheckStep() {
  if (isDownloadError || _allLoaded) return;
  // Titles are unique and each task adds one image, so equal sizes mean the batch is complete.
  if (beenloadedImgs.size() < downloadTaskList.size()) {
    FetchStep();
    return;
  }
  // Stored only on completion, so a failed batch leaves the earlier list for the next search for
  // stale files. Each name ends in a semicolon, as StartDownLoad expects.
  std::string names;
  for (const auto& image : beenloadedImgs) names += image.fileName + ";";
  if (auto* store = engine::SettingsStore::current())
    store->setString(_downloadKey, names);
  else
    engine::logWarning("[ImageDownloader] no settings store: the batch's file names are not kept");
  _allLoaded = true;
  if (_successCallBack) _successCallBack(beenloadedImgs);
}

void ImageDownloader::FailBatch(const std::string& why) {
  if (isDownloadError || _allLoaded) return;  // the batch has had its one outcome
  engine::logError("[ImageDownloader] " + why);
  isDownloadError = true;
  // Reported in a later frame, as every other outcome of a batch.
  HandBack(batch_, [this] {
    if (_failedCallBack) _failedCallBack();
  });
}

void ImageDownloader::HandBack(std::uint64_t batch, std::function<void()> step) {
  // The number is compared when the step runs, not when it is queued: a step of batch 4 does
  // nothing once batch_ is 5, though it still uses up its frame.
  _executeOnMainThread.push_back([this, batch, step = std::move(step)] {
    if (batch == batch_) step();
  });
}

void ImageDownloader::onUpdate() {
  if (_executeOnMainThread.empty()) return;
  // The step leaves the queue before it runs, so it can queue further steps itself. At one step
  // per frame, ten cached images need at least ten frames.
  mainThreadCall = std::move(_executeOnMainThread.front());
  _executeOnMainThread.pop_front();
  auto call = std::move(mainThreadCall);
  mainThreadCall = nullptr;
  call();
}

}  // namespace shell
