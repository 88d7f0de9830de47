#pragma once
// The output of a content command, built beside its final place and moved there whole once
// complete, so a failed run leaves an earlier output as it was. An existing output folder is
// replaced only when it is empty or carries the stamp an earlier run left
// (".shell-pack-output"), so a mistyped path never deletes somebody's folder; an output may
// not overlap the inputs.

#include <filesystem>
#include <string>
#include <vector>

namespace pack {

class StagedOutput {
 public:
  enum class Kind { Folder, File };

  // `stamp` is the first line of the stamp file of a folder ("package 1.0.0"). Throws PackError.
  StagedOutput(const std::filesystem::path& out, Kind kind, std::string stamp,
               const std::vector<std::filesystem::path>& inputs);
  ~StagedOutput();
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  // Where to write: a folder, or the path of the file.
  const std::filesystem::path& staging() const { return staging_; }
  const std::filesystem::path& target() const { return out_; }
  // Flushes what was written and puts it in place of the output; throws PackError.
  void commit();

  static constexpr const char* kStampName = ".shell-pack-output";

 private:
  std::filesystem::path out_;
  std::filesystem::path staging_;
  Kind kind_;
  std::string stamp_;
  bool committed_ = false;
};

}  // namespace pack
