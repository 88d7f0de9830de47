#include "shell/download/DownloadRecord.h"

#include <filesystem>
#include <system_error>

namespace shell {

std::optional<std::vector<std::string>> DownloadRecord::Read(std::string* error) {
  if (path().empty()) return std::vector<std::string>();
  std::error_code ec;
  if (!std::filesystem::exists(path(), ec)) return std::vector<std::string>();
  std::string text;
  if (!file_.Read(text, error)) return std::nullopt;
  text_ = std::move(text);
  auto pieces = CommaListFile::Split(text_);
  recorded_ = std::unordered_set<std::string>(pieces.begin(), pieces.end());
  return pieces;
}

bool DownloadRecord::Add(const std::string& path, std::string* error) {
  if (Contains(path)) return true;
  const std::string added = "," + path;
  text_ += added;
  if (!this->path().empty()) {
    std::string why;
    if (!file_.Write(text_, added, &why)) {
      text_.resize(text_.size() - added.size());
      if (error) *error = "cannot record the stored file " + path + ": " + why;
      return false;
    }
  }
  recorded_.insert(path);
  return true;
}

bool DownloadRecord::Delete(std::string* error) {
  file_.MarkOutOfStep();
  if (path().empty()) return true;
  std::error_code ec;
  if (!std::filesystem::exists(path(), ec)) return true;
  return file_.Delete(error);
}

}  // namespace shell
