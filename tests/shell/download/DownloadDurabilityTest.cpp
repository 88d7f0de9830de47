// The download queue against a power cut. A model disk watches the file-system calls of the
// queue (its FileSystemCalls) and, for every point at which the power could go, keeps only
// what had been flushed: a file's bytes after its fsync, a name in a folder after the folder's
// fsync. At no such point may the record list a file that the disk would lose, and when
// onSaveOver runs (the owner's commit) every file and the whole record are durable. Syncs come
// at most once a frame.

#include <gtest/gtest.h>
#include <fcntl.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

#include "DownloadFixture.h"
#include "shell/download/CommaListFile.h"

namespace {

using namespace downloadtest;

std::string normal(const fs::path& p) { return p.lexically_normal().string(); }

// Passes every call through and notes the ones that change what a power cut leaves.
class ModelDisk : public engine::FileSystemCalls {
 public:
  struct Op {
    enum Kind { Truncate, Write, FlushFile, FlushFolder, Rename, Unlink, Frame, SaveOver } kind;
    std::string path, to, bytes;
    Op(Kind k, std::string p = {}, std::string t = {}, std::string b = {})
        : kind(k), path(std::move(p)), to(std::move(t)), bytes(std::move(b)) {}
  };

  int open(const char* path, int flags, mode_t mode) override {
    const int fd = engine::FileSystemCalls::open(path, flags, mode);
    std::lock_guard lock(mutex_);
    if (fd >= 0) {
      open_[fd] = {normal(path), (flags & O_DIRECTORY) != 0};
      if (flags & O_TRUNC) ops_.push_back({Op::Truncate, normal(path)});
    }
    return fd;
  }
  ssize_t write(int fd, const void* data, std::size_t size) override {
    const ssize_t n = engine::FileSystemCalls::write(fd, data, size);
    std::lock_guard lock(mutex_);
    if (n > 0) ops_.push_back({Op::Write, open_[fd].path, "", std::string(static_cast<const char*>(data), n)});
    return n;
  }
  int fsync(int fd) override {
    const int rc = engine::FileSystemCalls::fsync(fd);
    std::lock_guard lock(mutex_);
    if (rc != 0) return rc;
    const Open& file = open_[fd];
    if (file.folder) {
      ops_.push_back({Op::FlushFolder, file.path});
    } else {
      // What is flushed: the file as it stands (the sink wrote it through other calls).
      ops_.push_back({Op::FlushFile, file.path, "", testsupport::readFile(file.path)});
    }
    return rc;
  }
  int close(int fd) override {
    std::lock_guard lock(mutex_);
    open_.erase(fd);
    return engine::FileSystemCalls::close(fd);
  }
  int rename(const char* from, const char* to) override {
    const int rc = engine::FileSystemCalls::rename(from, to);
    std::lock_guard lock(mutex_);
    if (rc == 0) ops_.push_back({Op::Rename, normal(from), normal(to)});
    return rc;
  }
  int unlink(const char* path) override {
    const int rc = engine::FileSystemCalls::unlink(path);
    std::lock_guard lock(mutex_);
    if (rc == 0) ops_.push_back({Op::Unlink, normal(path)});
    return rc;
  }
  void mark(Op::Kind kind) {
    std::lock_guard lock(mutex_);
    ops_.push_back({kind});
  }
  std::vector<Op> ops() const {
    std::lock_guard lock(mutex_);
    return ops_;
  }

 private:
  struct Open {
    std::string path;
    bool folder = false;
  };
  mutable std::mutex mutex_;
  std::map<int, Open> open_;
  std::vector<Op> ops_;
};

// What the disk holds after a power cut that follows the first `cut` operations. Files the
// sink wrote through the operating system's calls appear at their first noted operation.
struct AfterPowerCut {
  struct File {
    std::string live, durable;
    bool flushed = false;
  };
  std::vector<File> files;
  std::map<std::string, int> liveNames, durableNames;
  std::set<std::string> flushedFolders;

  AfterPowerCut(const std::vector<ModelDisk::Op>& ops, std::size_t cut) {
    for (std::size_t i = 0; i < cut; ++i) apply(ops[i]);
  }

  int fileAt(const std::string& name) {
    auto it = liveNames.find(name);
    if (it != liveNames.end()) return it->second;
    files.push_back({});
    return liveNames[name] = int(files.size()) - 1;
  }

  void apply(const ModelDisk::Op& op) {
    using Op = ModelDisk::Op;
    switch (op.kind) {
      case Op::Truncate: files[fileAt(op.path)].live.clear(); break;
      case Op::Write: files[fileAt(op.path)].live += op.bytes; break;
      case Op::FlushFile: {
        auto& f = files[fileAt(op.path)];
        f.durable = f.live = op.bytes;
        f.flushed = true;
        break;
      }
      case Op::Rename: {
        const int id = fileAt(op.path);
        liveNames.erase(op.path);
        liveNames[op.to] = id;
        break;
      }
      case Op::Unlink: liveNames.erase(op.path); break;
      case Op::FlushFolder: {
        flushedFolders.insert(op.path);
        std::set<std::string> names;
        for (const auto& [name, id] : liveNames) names.insert(name);
        for (const auto& [name, id] : durableNames) names.insert(name);
        for (const auto& name : names) {
          if (normal(fs::path(name).parent_path()) != op.path) continue;
          if (auto live = liveNames.find(name); live != liveNames.end())
            durableNames[name] = live->second;
          else
            durableNames.erase(name);
        }
        break;
      }
      case Op::Frame:
      case Op::SaveOver: break;
    }
  }

  // The durable bytes under `name`, or nothing when the name (or a folder on its way from
  // `root`, made during the run) would be lost.
  std::optional<std::string> durable(const fs::path& root, const std::string& name, const std::set<std::string>& newFolders) {
    for (fs::path folder = fs::path(name).parent_path(); normal(folder) != normal(root); folder = folder.parent_path())
      if (newFolders.count(normal(folder)) && !flushedFolders.count(normal(folder.parent_path()))) return std::nullopt;
    auto it = durableNames.find(name);
    if (it == durableNames.end() || !files[it->second].flushed) return std::nullopt;
    return files[it->second].durable;
  }
};

class DownloadDurabilityTest : public DownloadTest {};

TEST_F(DownloadDurabilityTest, TheRecordNeverListsAFileThatAPowerCutTakesAndAllIsDurableBeforeSaveOver) {
  const fs::path root = engine_.persistent();
  const std::set<std::string> newFolders = {normal(root / "sub"), normal(root / "sub" / "deeper")};
  struct Case {
    const char* name;
    int budgetMs;
  };
  for (const Case& c : {Case{"one a frame", 0}, Case{"a frame budget", 200}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root / "sub");
    std::vector<ManifestConfig> list;
    std::map<std::string, std::string> bodies;
    for (const char* path : {"a.bin", "sub/b.bin", "sub/deeper/c.bin", "d.bin", "sub/e.bin", "sub/deeper/f.bin"}) {
      // The last one is large: with a budget its request's file step checks and stores it.
      const std::size_t size = std::string_view(path) == "sub/deeper/f.bin" ? 300000 : 5000;
      const std::string body = std::string(c.name) + " " + path + std::string(size, 'x');
      bodies[path] = body;
      list.push_back(serve(path, body));
    }
    ModelDisk disk;
    const std::string taskId = "power" + std::to_string(c.budgetMs);
    auto* d = task(taskId, list);
    d->setFileSystemCalls(&disk);
    d->setFrameBudgetMs(c.budgetMs);
    int saveOver = 0, errors = 0;
    d->StarDownLoad(
        [&] {
          disk.mark(ModelDisk::Op::SaveOver);
          ++saveOver;
        },
        [&] { disk.mark(ModelDisk::Op::Frame); }, [&] { ++errors; });
    ASSERT_TRUE(runUntil([&] { return saveOver + errors > 0; }));
    ASSERT_EQ(saveOver, 1);
    const std::string recordPath = normal(root / (taskId + "donwload_cache.txt"));
    const auto ops = disk.ops();

    int framesWithTwoFinalisations = 0;
    std::map<std::string, int> syncsThisFrame;
    bool recordMadeThisFrame = false;
    std::size_t recordWritesThisFrame = 0;  // paths recorded
    for (std::size_t cut = 0; cut <= ops.size(); ++cut) {
      AfterPowerCut disk(ops, cut);
      const std::string record = disk.durable(root, recordPath, newFolders).value_or("");
      const auto listed = shell::CommaListFile::Split(record);
      for (std::size_t i = 1; i < listed.size(); ++i) {
        const auto file = disk.durable(root, normal(root / listed[i]), newFolders);
        ASSERT_TRUE(file.has_value()) << "a cut after " << cut << " operations loses the recorded " << listed[i];
        EXPECT_EQ(*file, bodies[listed[i]]) << listed[i];
      }
      if (cut < ops.size() && ops[cut].kind == ModelDisk::Op::SaveOver) {
        // The commit may start: every file and the whole record are on the disk.
        EXPECT_EQ(listed.size(), list.size() + 1) << record;
        for (const auto& [path, body] : bodies) EXPECT_EQ(disk.durable(root, normal(root / path), newFolders), body);
      }
      // At most one sync of each folder and of the record between two frames.
      if (cut == ops.size() || ops[cut].kind == ModelDisk::Op::Frame) {
        if (recordWritesThisFrame > 1) ++framesWithTwoFinalisations;
        syncsThisFrame.clear();
        recordWritesThisFrame = 0;
        recordMadeThisFrame = false;
      } else if (ops[cut].kind == ModelDisk::Op::FlushFolder ||
                 (ops[cut].kind == ModelDisk::Op::FlushFile && ops[cut].path == recordPath)) {
        // The frame that makes the record syncs its folder once more, for the record's name.
        const bool recordFolder = ops[cut].path == normal(fs::path(recordPath).parent_path());
        EXPECT_LE(++syncsThisFrame[ops[cut].path], recordFolder && recordMadeThisFrame ? 2 : 1)
            << ops[cut].path << " synced twice in a frame";
      } else if (ops[cut].kind == ModelDisk::Op::Truncate && ops[cut].path == recordPath) {
        recordMadeThisFrame = true;
      } else if (ops[cut].kind == ModelDisk::Op::Write && ops[cut].path == recordPath) {
        recordWritesThisFrame += std::size_t(std::count(ops[cut].bytes.begin(), ops[cut].bytes.end(), ','));
      }
    }
    // Without a budget one file a frame; with one, several are batched into a frame's sync.
    if (c.budgetMs == 0)
      EXPECT_EQ(framesWithTwoFinalisations, 0);
    else
      EXPECT_GT(framesWithTwoFinalisations, 0);
  }
}

}  // namespace
