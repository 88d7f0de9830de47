/*
 * Builds an output under a temporary name next to its target and renames it into place. The
 * constructor resolves the target, refuses one that overlaps an input or is a non-empty folder
 * without the stamp, and prepares the staging path; the caller fills that path and then calls
 * commit(). Until commit() sets committed_, the destructor deletes the staging path, so an
 * exception during the build discards the partial result.
 */
#include "StagedOutput.h"

#include <unistd.h>

#include "PackCommands.h"
#include "PackFiles.h"

namespace fs = std::filesystem;

namespace pack {

namespace {

// Links resolved as far as the path exists.
fs::path real(const fs::path& p) {
  std::error_code ec;
  fs::path r = fs::weakly_canonical(fs::absolute(p, ec), ec);
  return ec ? fs::absolute(p).lexically_normal() : r;
}

// Compares whole path components, so "/a/bc" is not within "/a/b"; equal paths count as within.
// Both paths should come from real(), otherwise a link could hide an overlap.
bool within(const fs::path& base, const fs::path& p) {
  auto b = base.begin(), i = p.begin();
  for (; b != base.end(); ++b, ++i)
    if (i == p.end() || *i != *b) return false;
  return true;
}

}  // namespace

StagedOutput::StagedOutput(const fs::path& out, Kind kind, std::string stamp, const std::vector<fs::path>& inputs)
    : out_(real(out)), kind_(kind), stamp_(std::move(stamp)) {
  if (out_.filename().empty() || out_ == out_.root_path()) throw PackError("'" + out.string() + "' cannot be an output");
  for (const auto& input : inputs) {
    const fs::path in = real(input);
    if (within(out_, in) || within(in, out_))
      throw PackError("the output '" + out.string() + "' overlaps the input '" + input.string() + "'");
  }
  std::error_code ec;
  const auto status = fs::symlink_status(out_, ec);
  if (fs::exists(status)) {
    if (kind_ == Kind::File) {
      if (!fs::is_regular_file(status)) throw PackError("the output '" + out.string() + "' exists and is not a file");
    } else {
      if (!fs::is_directory(status)) throw PackError("the output '" + out.string() + "' exists and is not a folder");
      if (!fs::is_empty(out_, ec) && !fs::is_regular_file(out_ / kStampName, ec))
        throw PackError("the output folder '" + out.string() + "' is not empty and was not written by shell-pack; "
                        "give a new or empty folder");
    }
  }
  fs::create_directories(out_.parent_path(), ec);
  if (ec) throw PackError("cannot create '" + out_.parent_path().string() + "': " + ec.message());
  // The staging path shares the target's parent because a rename does not work across filesystems;
  // the process id keeps parallel runs apart.
  staging_ = out_.parent_path() / ("." + out_.filename().string() + ".partial-" + std::to_string(::getpid()));
  fs::remove_all(staging_, ec);
  if (kind_ == Kind::Folder) {
    fs::create_directory(staging_, ec);
    if (ec) throw PackError("cannot create '" + staging_.string() + "': " + ec.message());
  }
}

StagedOutput::~StagedOutput() {
  if (committed_) return;
  std::error_code ec;
  fs::remove_all(staging_, ec);
}

void StagedOutput::commit() {
  std::error_code ec;
  if (kind_ == Kind::Folder) writeOutputFile(staging_ / kStampName, "shell-pack " + stamp_ + "\n");
  syncOutputs(kind_ == Kind::Folder ? staging_ : staging_.parent_path());
  // A rename cannot replace a non-empty folder, so the earlier one is moved aside first. A file
  // skips this step, because the rename replaces it directly.
  fs::path old;
  if (kind_ == Kind::Folder && fs::exists(fs::symlink_status(out_, ec))) {
    old = out_.parent_path() / ("." + out_.filename().string() + ".old-" + std::to_string(::getpid()));
    fs::remove_all(old, ec);
    fs::rename(out_, old, ec);
    if (ec) throw PackError("cannot move the earlier output '" + out_.string() + "' aside: " + ec.message());
  }
  fs::rename(staging_, out_, ec);
  if (ec) {
    const std::string why = ec.message();
    // Brings the earlier folder back; `why` was copied first because this call overwrites ec.
    if (!old.empty()) fs::rename(old, out_, ec);
    throw PackError("cannot put the output in place at '" + out_.string() + "': " + why);
  }
  committed_ = true;
  if (!old.empty()) fs::remove_all(old, ec);
  syncOutputs(out_.parent_path());
}

}  // namespace pack
