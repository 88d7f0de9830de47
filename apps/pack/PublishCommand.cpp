// shell-pack publish UPDATE_OUTPUT SERVED_DIR [--prune]: puts what `shell-pack update` wrote into
// the folder a web server serves (deploy/nginx.conf), in an order no client can catch half done
// (docs/deploy.md): the files first, then the manifest and its signature, then the answers
// last, each moved in by rename from a work folder inside the served folder. A release lives in
// a folder of its own, named by its version and the digest of its manifest and signature, so
// nothing of it is ever overwritten by another release; the version answers are rewritten to
// point there. Older releases stay until --prune removes those no answer points at.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>

#include "PackCommands.h"
#include "PackFiles.h"
#include "engine/storage/ArchiveReader.h"
#include "shell/boot/PatchScene.h"
#include "shell/crypto/Md5Util.h"
#include "shell/records/ManifestConfig.h"
#include "shell/records/VersionConfig.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace pack {

namespace {

constexpr const char* kServedStamp = ".shell-pack-served";
constexpr const char* kBase = "{base}";

// Ids and versions name files and folders of the served tree.
bool safeName(const std::string& id) {
  static const std::regex plain("[A-Za-z0-9._-]{1,64}");
  return id != "." && id != ".." && std::regex_match(id, plain);
}

bool within(const fs::path& base, const fs::path& p) {
  auto b = base.begin(), i = p.begin();
  for (; b != base.end(); ++b, ++i)
    if (i == p.end() || *i != *b) return false;
  return true;
}

fs::path real(const fs::path& p) {
  std::error_code ec;
  fs::path r = fs::weakly_canonical(fs::absolute(p, ec), ec);
  return ec ? fs::absolute(p).lexically_normal() : r;
}

// What one `shell-pack update` output holds, checked before anything is published.
struct Update {
  fs::path dir;
  std::string oldVersion, newVersion;
  std::string manifest, signature;  // signature empty when unsigned
  std::map<std::string, shell::ManifestConfig> entries;
  std::vector<std::string> files;                   // manifest paths present under files/
  std::map<std::string, std::string> versionAnswers;  // platform -> stored text
  std::map<std::string, std::string> hotfixAnswers;
};

Update readUpdate(const fs::path& dir) {
  Update u;
  u.dir = dir;
  const std::string where = "'" + dir.string() + "'";
  std::error_code ec;
  const fs::path stampFile = dir / ".shell-pack-output";
  if (!fs::is_regular_file(stampFile, ec)) throw PackError(where + " is not the output of shell-pack update");
  std::smatch m;
  const std::string stamp = readWholeFile(stampFile);
  if (!std::regex_match(stamp, m, std::regex("shell-pack update ([0-9A-Za-z._-]+) ([0-9A-Za-z._-]+)\n?")))
    throw PackError(where + " is not the output of shell-pack update (its stamp says \"" +
                    stamp.substr(0, stamp.find('\n')) + "\")");
  u.oldVersion = m[1];
  u.newVersion = m[2];
  if (!safeName(u.oldVersion) || !safeName(u.newVersion)) throw PackError(where + ": its stamp names no versions");

  u.manifest = readWholeFile(dir / "manifest");
  auto manifest = shell::ManifestList::Parse(u.manifest, (dir / "manifest").string());
  if (!manifest || !manifest->assetsList)
    throw PackError(manifest ? where + ": the manifest has no \"assetsList\"" : manifest.error());
  for (const auto& e : *manifest->assetsList) {
    // Paths become paths of the served folder: plain relative ones only.
    auto normal = engine::ArchiveReader::normalizeEntryName(e.path);
    if (!normal || *normal != e.path) throw PackError(where + ": the manifest lists \"" + e.path + "\", not a plain path");
    u.entries.emplace(e.path, e);
  }

  if (fs::exists(fs::symlink_status(dir / "manifest.sig", ec))) {
    u.signature = readWholeFile(dir / "manifest.sig");
    Json sig = Json::parse(u.signature, nullptr, false);
    if (!sig.is_object() || !sig.contains("version") || sig["version"] != u.newVersion)
      throw PackError(where + ": manifest.sig is not the signature of version " + u.newVersion);
  }

  // Every file must be the manifest's: a damaged output is never published.
  const fs::path files = dir / "files";
  if (fs::is_directory(files, ec)) {
    for (auto it = fs::recursive_directory_iterator(files, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      const auto status = it->symlink_status();
      if (fs::is_directory(status)) continue;
      const std::string rel = it->path().lexically_relative(files).generic_string();
      if (!fs::is_regular_file(status)) throw PackError(where + ": files/" + rel + " is not a regular file");
      auto entry = u.entries.find(rel);
      if (entry == u.entries.end()) throw PackError(where + ": files/" + rel + " is not in the manifest");
      const auto size = fs::file_size(it->path(), ec);
      if (ec || static_cast<std::int64_t>(size) != entry->second.size ||
          shell::Md5Util::GetFile(it->path()) != entry->second.md5)
        throw PackError(where + ": files/" + rel + " is not the file the manifest lists (size or MD5)");
      u.files.push_back(rel);
    }
    if (ec) throw PackError("cannot list '" + files.string() + "': " + ec.message());
  }

  for (const char* kind : {"version", "hotfix"}) {
    if (!fs::is_directory(dir / kind, ec)) continue;
    for (const auto& e : fs::directory_iterator(dir / kind)) {
      const std::string name = e.path().filename().string();
      if (!e.is_regular_file() || e.path().extension() != ".json") continue;
      const std::string platform = e.path().stem().string();
      if (!safeName(platform)) throw PackError(where + ": " + kind + "/" + name + " names no platform");
      const std::string text = readWholeFile(e.path());
      if (std::string(kind) == "version") {
        auto answer = shell::VersionConfigForServer::Parse(text, e.path().string());
        if (!answer) throw PackError(answer.error());
        if (answer->VersionId != u.newVersion)
          throw PackError(where + ": version/" + name + " offers " + answer->VersionId + ", not " + u.newVersion);
        for (const auto* url : {&answer->ManifestUrl, &answer->ResourceUrl})
          if (!url->starts_with(kBase))
            throw PackError(where + ": version/" + name + " names \"" + *url +
                            "\", not a URL under {base}: its release could not have a folder of its own");
        u.versionAnswers.emplace(platform, text);
      } else {
        if (!Json::parse(text, nullptr, false).is_object()) throw PackError(where + ": hotfix/" + name + " is damaged");
        u.hotfixAnswers.emplace(platform, text);
      }
    }
  }
  if (u.versionAnswers.empty()) throw PackError(where + " has no version answers (version/*.json)");
  return u;
}

// The release's folder name: its version and the digest of what clients verify, so a rebuild
// under the same version never lands on top of the first build.
std::string releaseName(const Update& u) {
  return u.newVersion + "-" + shell::Md5Util::Get(u.manifest + "\n" + u.signature).substr(0, 16);
}

// The version answer pointing into the release's folder ({base}/x -> {base}/releases/NAME/x).
std::string relocatedAnswer(const std::string& text, const std::string& release) {
  Json answer = Json::parse(text);
  for (const char* key : {"ManifestUrl", "ResourceUrl"}) {
    const std::string url = answer.value(key, std::string(kBase));
    answer[key] = std::string(kBase) + "/releases/" + release + url.substr(std::string_view(kBase).size());
  }
  return answer.dump();
}

// The release an answer points at; empty for none.
std::string releaseOf(const std::string& answerText) {
  const Json answer = Json::parse(answerText, nullptr, false);
  if (!answer.is_object() || !answer.contains("ManifestUrl") || !answer["ManifestUrl"].is_string()) return {};
  static const std::regex under("\\{base\\}/releases/([0-9A-Za-z._-]+)(/.*)?");
  std::smatch m;
  const std::string url = answer["ManifestUrl"];
  return std::regex_match(url, m, under) ? m[1].str() : std::string();
}

bool sameFile(const fs::path& path, const shell::ManifestConfig& entry) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(path, ec))) return false;
  return static_cast<std::int64_t>(fs::file_size(path, ec)) == entry.size && !ec &&
         shell::Md5Util::GetFile(path) == entry.md5;
}

bool sameText(const fs::path& path, const std::string& text) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(path, ec)) && readWholeFile(path) == text;
}

// The served folder, locked for one publish at a time, with a work folder inside it (on the
// same file system, so every move is a rename).
class ServedFolder {
 public:
  explicit ServedFolder(const fs::path& dir) : dir_(real(dir)) {
    std::error_code ec;
    const auto status = fs::symlink_status(dir_, ec);
    if (fs::exists(status) && !fs::is_directory(fs::status(dir_, ec)))
      throw PackError("'" + dir.string() + "' is not a folder");
    if (fs::exists(status) && !fs::is_empty(dir_, ec) && !fs::is_regular_file(dir_ / kServedStamp, ec))
      throw PackError("the folder '" + dir.string() + "' is not empty and was not published to by shell-pack; give a "
                      "new or empty folder");
    fs::create_directories(dir_, ec);
    if (ec) throw PackError("cannot create '" + dir.string() + "': " + ec.message());
    if (!fs::exists(dir_ / kServedStamp, ec)) writeWholeFile(dir_ / kServedStamp, "shell-pack publish\n");
    lock_ = ::open((dir_ / kServedStamp).c_str(), O_RDONLY | O_CLOEXEC);
    if (lock_ < 0 || ::flock(lock_, LOCK_EX | LOCK_NB) != 0)
      throw PackError("another shell-pack publish is at work on '" + dir.string() + "'");
    // Work folders of publishes that were stopped midway: nothing in them was served yet.
    std::vector<fs::path> stale;
    for (const auto& e : fs::directory_iterator(dir_, ec))
      if (e.path().filename().string().starts_with(".publish-")) stale.push_back(e.path());
    for (const auto& p : stale) fs::remove_all(p, ec);
    work_ = dir_ / (".publish-" + std::to_string(::getpid()));
    fs::create_directory(work_, ec);
    if (ec) throw PackError("cannot create '" + work_.string() + "': " + ec.message());
  }
  ~ServedFolder() {
    std::error_code ec;
    fs::remove_all(work_, ec);
    if (lock_ >= 0) ::close(lock_);
  }
  ServedFolder(const ServedFolder&) = delete;
  ServedFolder& operator=(const ServedFolder&) = delete;

  const fs::path& dir() const { return dir_; }

  // A copy in the work folder, to be moved in later.
  fs::path stage(const fs::path& from) {
    const fs::path to = work_ / std::to_string(staged_++);
    std::error_code ec;
    fs::copy_file(from, to, ec);
    if (ec) throw PackError("cannot copy '" + from.string() + "': " + ec.message());
    return to;
  }
  fs::path stageText(const std::string& text) {
    const fs::path to = work_ / std::to_string(staged_++);
    writeOutputFile(to, text);
    return to;
  }

  // A hard link to a file of the served folder, to be moved in later.
  fs::path stageLink(const fs::path& from) {
    const fs::path to = work_ / std::to_string(staged_++);
    std::error_code ec;
    fs::create_hard_link(from, to, ec);
    if (ec) fs::copy_file(from, to, ec);  // a file system without hard links
    if (ec) throw PackError("cannot link '" + from.string() + "': " + ec.message());
    return to;
  }

  // A published release's copy of a manifest entry, with its size and MD5.
  std::optional<fs::path> findInReleases(const std::string& rel, const shell::ManifestConfig& entry) const {
    std::error_code ec;
    if (!fs::is_directory(dir_ / "releases", ec)) return std::nullopt;
    for (const auto& release : fs::directory_iterator(dir_ / "releases", ec)) {
      const fs::path file = release.path() / "files" / rel;
      if (sameFile(file, entry)) return file;
    }
    return std::nullopt;
  }

  // Moves a staged file to its place under the served folder.
  void moveIn(const fs::path& staged, const fs::path& rel) {
    const fs::path to = dir_ / rel;
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    if (!ec) fs::rename(staged, to, ec);
    if (ec) throw PackError("cannot move '" + rel.generic_string() + "' into place: " + ec.message());
  }

  // Everything moved so far is on disk before the next step starts.
  void flush() { syncOutputs(dir_); }

  // Takes a folder out of the served tree at once (one rename), then deletes it.
  void remove(const fs::path& rel) {
    std::error_code ec;
    const fs::path aside = work_ / ("removed-" + std::to_string(staged_++));
    fs::rename(dir_ / rel, aside, ec);
    if (ec) throw PackError("cannot remove '" + rel.generic_string() + "': " + ec.message());
    fs::remove_all(aside, ec);
  }

 private:
  fs::path dir_, work_;
  int lock_ = -1;
  int staged_ = 0;
};

void prune(ServedFolder& served) {
  std::set<std::string> used;
  std::error_code ec;
  if (fs::is_directory(served.dir() / "version", ec))
    for (const auto& e : fs::directory_iterator(served.dir() / "version"))
      if (e.is_regular_file() && e.path().extension() == ".json") used.insert(releaseOf(readWholeFile(e.path())));
  std::vector<std::string> unused;
  if (fs::is_directory(served.dir() / "releases", ec))
    for (const auto& e : fs::directory_iterator(served.dir() / "releases"))
      if (e.is_directory() && !used.count(e.path().filename().string())) unused.push_back(e.path().filename().string());
  std::sort(unused.begin(), unused.end());
  for (const auto& name : unused) {
    served.remove(fs::path("releases") / name);
    std::cout << "  pruned releases/" << name << " (no version answer points at it)\n";
  }
  if (unused.empty()) std::cout << "  pruned nothing: every release is still answered\n";
}

}  // namespace

void addPublishCommand(CLI::App& app) {
  struct Options {
    std::string update, served;
    bool prune = false;
  };
  auto o = std::make_shared<Options>();
  auto* cmd = app.add_subcommand(
      "publish", "Put a hot update (shell-pack update's output) into the served folder, answers last (docs/deploy.md)");
  cmd->add_option("UPDATE_OUTPUT", o->update, "The folder shell-pack update wrote")->required()->check(CLI::ExistingDirectory);
  cmd->add_option("SERVED_DIR", o->served, "The folder the web server serves (created when missing)")->required();
  cmd->add_flag("--prune", o->prune,
                "Afterwards remove the releases that no version answer points at (clients still downloading one fail)");
  cmd->callback([o] {
    const fs::path updateDir = real(o->update), servedDir = real(o->served);
    if (within(updateDir, servedDir) || within(servedDir, updateDir))
      throw PackError("the served folder '" + o->served + "' overlaps the update '" + o->update + "'");
    const Update u = readUpdate(updateDir);
    ServedFolder served(servedDir);
    const std::string release = releaseName(u);
    const fs::path releaseDir = fs::path("releases") / release;
    std::cout << "publish " << u.newVersion << " (update " << u.oldVersion << " -> " << u.newVersion << ") from "
              << o->update << " to " << o->served << "\n";

    // 1. The files, into the release's own folder; those already there with the manifest's
    // bytes (a publish again, an update to the same release from another package) stay.
    std::vector<std::pair<fs::path, fs::path>> moves;
    std::size_t kept = 0;
    for (const auto& rel : u.files) {
      const fs::path to = releaseDir / "files" / rel;
      if (sameFile(served.dir() / to, u.entries.at(rel))) {
        ++kept;
        continue;
      }
      moves.emplace_back(served.stage(u.dir / "files" / rel), to);
    }
    // Entries the update left out (unchanged since its old package) that an earlier release
    // holds with the same bytes are linked in too: clients from before that old package, whose
    // updates were published, find every file they lack in this release's folder.
    std::set<std::string> present(u.files.begin(), u.files.end());
    std::size_t linked = 0;
    for (const auto& [rel, entry] : u.entries) {
      if (present.count(rel)) continue;
      const fs::path to = releaseDir / "files" / rel;
      if (sameFile(served.dir() / to, entry)) continue;
      if (auto earlier = served.findInReleases(rel, entry)) {
        moves.emplace_back(served.stageLink(*earlier), to);
        ++linked;
      }
    }
    served.flush();
    for (const auto& [staged, to] : moves) served.moveIn(staged, to);
    served.flush();
    std::cout << "  " << releaseDir.generic_string() << "/files: " << moves.size() - linked << " files moved in, "
              << kept << " already there" << (linked ? ", " + std::to_string(linked) + " linked from earlier releases" : "")
              << "\n";

    // 2. The signature, then the manifest: once the manifest is there, everything it lists is.
    for (const auto& [name, text] : {std::pair<std::string, const std::string*>{"manifest.sig", &u.signature},
                                     std::pair<std::string, const std::string*>{"manifest", &u.manifest}}) {
      if (text->empty() || sameText(served.dir() / releaseDir / name, *text)) continue;
      served.moveIn(served.stageText(*text), releaseDir / name);
    }
    served.flush();
    std::cout << "  " << releaseDir.generic_string() << "/manifest" << (u.signature.empty() ? "" : ", manifest.sig")
              << "\n";

    // 3. The answers, the hotfix ones (kept per packaged version) before the version answers
    // that lead clients to the release.
    for (const auto& [platform, text] : u.hotfixAnswers) {
      const fs::path to = fs::path("hotfix") / platform / (u.oldVersion + ".json");
      served.moveIn(served.stageText(text), to);
      std::cout << "  " << to.generic_string() << "\n";
    }
    served.flush();
    for (const auto& [platform, text] : u.versionAnswers) {
      const fs::path to = fs::path("version") / (platform + ".json");
      std::error_code ec;
      if (fs::is_regular_file(served.dir() / to, ec)) {
        const std::string before = readWholeFile(served.dir() / to);
        auto earlier = shell::VersionConfigForServer::Parse(before);
        if (earlier && shell::PatchScene::CompareVersion(earlier->VersionId, u.newVersion) ==
                           shell::PatchScene::VERSION_BIGGER)
          std::cout << "  warning: version/" << platform << ".json goes back from " << earlier->VersionId << " to "
                    << u.newVersion << ": clients that took " << earlier->VersionId << " stay on it"
                    << (u.signature.empty() ? "" : ", and those that verify content refuse the answer") << "\n";
      }
      served.moveIn(served.stageText(relocatedAnswer(text, release)), to);
      std::cout << "  " << to.generic_string() << ": VersionId " << u.newVersion << " at {base}/"
                << releaseDir.generic_string() << "\n";
    }
    served.flush();
    if (o->prune) prune(served);
    std::cout << "published " << u.newVersion << " in " << o->served << "\n";
  });
}

}  // namespace pack
