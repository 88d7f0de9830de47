#include "shell/download/DownloadRecord.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace shell {

engine::Result<std::vector<std::string>> DownloadRecord::Read() {
  if (path().empty()) return std::vector<std::string>();
  std::error_code ec;
  if (!std::filesystem::exists(path(), ec)) return std::vector<std::string>();
  std::lock_guard lock(file_->mutex);
  auto text = file_->file.Read();
  if (!text) return engine::Failure(text.error());
  text_ = std::move(*text);
  auto pieces = CommaListFile::Split(text_);
  recorded_ = std::unordered_set<std::string>(pieces.begin(), pieces.end());
  return pieces;
}

engine::Status DownloadRecord::Add(const std::string& path) {
  if (Contains(path)) return engine::Status::success();
  const std::string added = "," + path;
  text_ += added;
  if (!this->path().empty()) {
    std::lock_guard lock(file_->mutex);
    if (auto written = file_->file.Write(text_, added); !written) {
      text_.resize(text_.size() - added.size());
      return engine::Failure("cannot record the stored file " + path + ": " + written.error());
    }
  }
  recorded_.insert(path);
  return engine::Status::success();
}

engine::Status DownloadRecord::Delete() {
  std::lock_guard lock(file_->mutex);
  file_->file.MarkOutOfStep();
  if (path().empty()) return engine::Status::success();
  std::error_code ec;
  if (!std::filesystem::exists(path(), ec)) return engine::Status::success();
  return file_->file.Delete();
}

engine::Status DownloadRecord::Sync() {
  if (path().empty()) return engine::Status::success();
  std::lock_guard lock(file_->mutex);
  return file_->file.Sync();
}

void DownloadRecord::Stage(const std::string& path) {
  if (!recorded_.insert(path).second) return;
  text_ += "," + path;
  staged_ += "," + path;
}

DownloadRecord::Write DownloadRecord::TakeWrite() {
  Write write;
  write.file_ = file_;
  write.whole_ = text_;
  write.added_ = std::exchange(staged_, {});
  return write;
}

engine::Status DownloadRecord::Write::operator()() const {
  if (!file_ || file_->file.path().empty() || added_.empty()) return engine::Status::success();
  std::lock_guard lock(file_->mutex);
  if (auto written = file_->file.Write(whole_, added_); !written) {
    // The next write holds the whole text again (CommaListFile marks itself out of step).
    return engine::Failure("cannot record the stored files: " + written.error());
  }
  return file_->file.Sync();
}

}  // namespace shell
