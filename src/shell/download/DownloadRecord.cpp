#include "shell/download/DownloadRecord.h"

#include <filesystem>
#include <system_error>

namespace shell {

engine::Result<std::vector<std::string>> DownloadRecord::Read() {
  if (path().empty()) return std::vector<std::string>();
  std::error_code ec;
  if (!std::filesystem::exists(path(), ec)) return std::vector<std::string>();
  auto text = file_.Read();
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
    if (auto written = file_.Write(text_, added); !written) {
      text_.resize(text_.size() - added.size());
      return engine::Failure("cannot record the stored file " + path + ": " + written.error());
    }
  }
  recorded_.insert(path);
  return engine::Status::success();
}

engine::Status DownloadRecord::Delete() {
  file_.MarkOutOfStep();
  if (path().empty()) return engine::Status::success();
  std::error_code ec;
  if (!std::filesystem::exists(path(), ec)) return engine::Status::success();
  return file_.Delete();
}

}  // namespace shell
