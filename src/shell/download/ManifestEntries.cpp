/*
 * Checks the entries of an asset manifest before their paths, digests and sizes are relied on, and
 * brings their paths to one spelling. CheckRemoteEntries is strict: a malformed, reserved or
 * repeated entry refuses the manifest with a message naming that entry. NormaliseInstalledEntries
 * is lenient: it drops an entry whose path is refused, logs a warning and keeps the rest. Both
 * rewrite the list they are given, and both rest on IsNormalPath, NormalPath and
 * ShellFiles::Reason. Reason expects a path that is already normal, so it runs after the other
 * two.
 */
#include "shell/download/ManifestEntries.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/core/AsciiText.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/storage/SettingsStore.h"
#include "shell/download/AssetsDownloadManager.h"
#include "shell/download/PathIndex.h"
#include "shell/download/UpdateRollback.h"
#include "shell/records/VersionConfig.h"

namespace fs = std::filesystem;

namespace shell::manifestentries {

namespace {

constexpr std::size_t kShownPathBytes = 200;  // of a path named in a log line

// The lower-case form of a path, kept on the stack when it is short: Reason runs for every
// entry of a manifest.
class LowerPath {
 public:
  explicit LowerPath(std::string_view text) {
    char* out = buffer_;
    // A text of exactly 256 bytes still fits the buffer; a longer one goes to the heap string. The
    // view carries the length, so no terminating NUL is stored.
    if (text.size() > sizeof buffer_) {
      spill_.resize(text.size());
      out = spill_.data();
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      // Bytes outside A to Z stay as they are, so UTF-8 names pass through unchanged and the
      // length stays the same.
      out[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    view_ = std::string_view(out, text.size());
  }
  // view_ points into this object's own buffer_ or spill_, so a copy would keep looking at the
  // storage of the object it was copied from.
  LowerPath(const LowerPath&) = delete;
  LowerPath& operator=(const LowerPath&) = delete;
  std::string_view view() const { return view_; }

 private:
  char buffer_[256];
  std::string spill_;
  std::string_view view_;
};

// `text` is `head` followed by one of `tails`.
bool isOneOf(std::string_view text, std::string_view head, std::initializer_list<std::string_view> tails) {
  // This also returns for a text shorter than `head`; without that, the substr below would start
  // past the end and throw.
  if (text.substr(0, head.size()) != head) return false;
  const std::string_view rest = text.substr(head.size());
  for (std::string_view tail : tails)
    if (rest == tail) return true;
  return false;
}

bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// ASCII hexadecimal digits, whatever the C locale says (std::isxdigit is a call per byte). Every
// byte is looked at without a branch of its own: the digits of a digest are random, so a branch
// on digit or letter would be mispredicted a third of the time.
bool isMd5(std::string_view text) {
  if (text.size() != 32) return false;
  bool hex = true;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The cast back to unsigned char makes a byte below the range wrap round to a large value, so
    // one comparison tests both ends: '/' minus '0' becomes 255 and fails. Setting bit 0x20 folds
    // 'A' to 'F' onto 'a' to 'f'. The single | and the &= keep the evaluation free of
    // short-circuit jumps.
    hex &= (static_cast<unsigned char>(byte - '0') <= 9) | (static_cast<unsigned char>((byte | 0x20) - 'a') <= 5);
  }
  return hex;
}

// "assetsList[3] (\"a/b\")", the entry as a log line names it.
std::string entryName(std::size_t index, std::string_view path) {
  return "assetsList[" + std::to_string(index) + "] (\"" + engine::printableText(path, kShownPathBytes) + "\")";
}

const char* kindOf(const engine::Json& value) {
  if (value.is_null()) return "null";
  if (value.is_boolean()) return "true or false";
  if (value.is_number()) return "a number";
  if (value.is_string()) return "a string";
  if (value.is_array()) return "an array";
  return "an object";
}

// Whether `value` is one the lenient reader takes for a member of type M.
template <class M>
bool readerTakes(const engine::Json& value) {
  // Null passes for a string, so describeMalformed does not report a null path or digest as the
  // wrong kind; in CheckRemoteEntries an empty path or digest is refused later.
  if constexpr (std::is_same_v<M, std::string>) return value.is_string() || value.is_null();
  else if constexpr (std::is_same_v<M, bool>) return value.is_boolean();
  else if constexpr (std::is_same_v<M, std::int64_t>)
    return value.is_number_integer() &&
           (!value.is_number_unsigned() || value.get<std::uint64_t>() <= std::uint64_t(INT64_MAX));
  else static_assert(!sizeof(M), "a manifest field of a kind this check does not know");
}

// The wording for "size" gives the range CheckRemoteEntries enforces, not just the type, so the
// two messages have to change together.
template <class M>
const char* expectedOf(const char* key) {
  if constexpr (std::is_same_v<M, std::string>) return "a string";
  else if constexpr (std::is_same_v<M, bool>) return "true or false";
  else return std::string_view(key) == "size" ? "a whole number from 0 to 2^53" : "an integer";
}

// The first entry the reader warned about, named; the document is built only for a manifest
// that is refused anyway.
std::string describeMalformed(std::string_view text, std::string_view source, const std::string& firstWarning) {
  // Used when the second parse finds nothing to point at: the text does not parse, has no
  // "assetsList" array, or holds no entry these checks object to.
  const std::string fallback = std::string(source) + ": an entry is not a well-formed record (" + firstWarning + ")";
  auto json = engine::parseJsonObject(text, source);
  if (!json) return fallback;
  auto list = json->find("assetsList");
  if (list == json->end() || !list->is_array()) return fallback;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const auto& item = (*list)[i];
    if (!item.is_object())
      return std::string(source) + ": assetsList[" + std::to_string(i) + "] is not a record but " + kindOf(item);
    std::string wrong;
    engine::forEachField(ManifestConfig::fields(), [&](const auto& f) {
      using M = typename std::decay_t<decltype(f)>::Member;
      auto value = item.find(f.name);
      // A missing field is not counted as wrong, and once one field is recorded the later ones are
      // skipped, so the message names the first in field-table order.
      if (!wrong.empty() || value == item.end() || readerTakes<M>(*value)) return;
      // The replace handler keeps dump from throwing on a string that is not valid UTF-8, which a
      // manifest from outside may contain.
      wrong = "\"" + std::string(f.name) + "\" is not " + expectedOf<M>(f.name) + " (" +
              engine::printableText(value->dump(-1, ' ', false, engine::Json::error_handler_t::replace), 40) + ")";
    });
    if (wrong.empty()) continue;
    auto path = item.find("path");
    // The path is quoted when it is a string; otherwise it may be the very field at fault, and the
    // index alone names the entry.
    const std::string name = path != item.end() && path->is_string() ? entryName(i, path->get<std::string>())
                                                                      : "assetsList[" + std::to_string(i) + "]";
    return std::string(source) + ": " + name + ": " + wrong;
  }
  return fallback;
}

}  // namespace

// Answers without allocating whether NormalPath would hand the path back unchanged. Empty parts
// are refused, which covers "a//b" and also "a/": after its slash, start equals the size and the
// last part is empty.
bool IsNormalPath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  // The cast matters because std::isalpha has undefined behaviour for a negative char, which a
  // non-ASCII byte can be.
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (part.find('\0') != std::string_view::npos || part.find('\\') != std::string_view::npos) return false;
    if (end == path.size()) return true;
    start = end + 1;
  }
}

// Drops empty and "." parts, so "./a//b/" becomes "a/b". A ".." part is refused rather than
// resolved, even in "a/../b", which would stay inside the folder.
engine::Result<std::string> NormalPath(std::string_view path) {
  auto refuse = [](const char* reason) -> engine::Result<std::string> { return engine::Failure(reason); };
  if (path.empty()) return refuse("empty");
  if (path.find('\0') != std::string_view::npos) return refuse("holds a NUL byte");
  if (path.find('\\') != std::string_view::npos) return refuse("holds a backslash (\"/\" is the only separator)");
  if (path.front() == '/') return refuse("absolute");
  auto driveLetter = [](std::string_view p) {
    return p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]));
  };
  std::string out;
  out.reserve(path.size());
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part == "..") return refuse("climbs out with \"..\"");
    if (!part.empty() && part != ".") {
      if (!out.empty()) out += '/';
      out += part;
    }
    // After the last part this is one past the size, which ends the loop.
    start = end + 1;
  }
  if (out.empty()) return refuse("names no file");
  // Tested on the result, because dropping parts can bring a drive to the front: "./c:/x" turns
  // into "c:/x".
  if (driveLetter(out)) return refuse("has a drive letter");
  return out;
}

// Finds where the open settings store lies below the data directory, so that a manifest entry
// cannot name it. With no store, one in memory, or one outside the directory, the result has no
// extra file and Reason still guards the default name.
ShellFiles ShellFiles::Of(const std::string& dataDir) {
  ShellFiles files;
  auto* store = engine::SettingsStore::current();
  if (!store || store->path().empty() || store->path() == ":memory:") return files;
  std::error_code ec;
  // Both paths are made absolute and have their links resolved, since the lexical comparison below
  // sees only their spelling. With "/data" and "/data/cfg/s.db" it gives "cfg/s.db".
  const fs::path dir = fs::weakly_canonical(fs::absolute(dataDir, ec), ec);
  const fs::path file = fs::weakly_canonical(fs::absolute(store->path(), ec), ec);
  if (ec) return files;
  const std::string relative = file.lexically_relative(dir).generic_string();
  // An empty result means no relative path exists, as between different roots. The prefix tested
  // is "../" with its slash, so a file whose name merely begins with two dots still counts as
  // inside.
  if (relative.empty() || relative == ".." || relative.rfind("../", 0) == 0) return files;
  if (auto normal = NormalPath(relative)) files.AddSettingsFile(*normal);
  return files;
}

// Stored in lower case because Reason compares against a lower-cased path.
void ShellFiles::AddSettingsFile(std::string_view normalPath) { settingsFiles_.push_back(engine::asciiLower(normalPath)); }

// Returns why the shell keeps this path for itself, or an empty string when an entry may use it.
// Letter case is ignored, since on a case-insensitive file system "Version" and "version" are one
// file.
std::string ShellFiles::Reason(std::string_view normalPath) const {
  const LowerPath lower(normalPath);
  const std::string_view path = lower.view();
  for (const char* record : {"version", VersionConfig::manifestName, AssetsDownloadManager::LATER_MANIFEST_NAME,
                             AssetsDownloadManager::BEEN_LOADED_CACHE}) {
    // The whole path is compared: "version" and "version.tmp" are reserved, "sub/version" is not.
    // The path is in lower case here, so a name added to this list must be too.
    if (isOneOf(path, record, {"", ".tmp"})) return "it is the shell's record file \"" + std::string(record) + "\"";
  }
  auto isStore = [&](std::string_view store) { return isOneOf(path, store, {"", "-journal", "-wal", "-shm"}); };
  // The suffixes are the side files SQLite keeps beside a database; replacing one of them could
  // damage the store as much as replacing the database.
  if (isStore(DEFAULT_SETTINGS_FILE) || std::any_of(settingsFiles_.begin(), settingsFiles_.end(), isStore))
    return "it is the shell's settings store";
  // The download queue's record is its task id followed by this name.
  if (endsWith(path, "donwload_cache.txt")) return "it is the name of a download record";
  // Matched by ending, unlike the records above, so these names are refused in every folder.
  if (endsWith(path, ".download") || endsWith(path, ".download.part"))
    return "it is the name of a download's staging file";
  if (path == "gamelog.log") return "it is the shell's log file";
  if (rollback::IsOwnPath(path)) return "it is one of the files the shell keeps to roll an update back";
  return {};
}

engine::Status CheckRemoteEntries(std::vector<ManifestConfig>& entries, std::string_view text,
                                  const std::vector<std::string>& readWarnings, const ShellFiles& shellFiles,
                                  std::string_view source) {
  using engine::Failure;
  if (!readWarnings.empty()) return Failure(describeMalformed(text, source, readWarnings.front()));
  if (entries.empty()) return Failure(std::string(source) + " lists no files");
  // Each entry on its own first, up to the first refused; then the paths listed twice among the
  // entries before it, in one tight walk of the index. The refusal is the earliest entry's.
  std::vector<std::pair<std::uint32_t, std::string>> asListed;  // the paths that were normalised, as listed
  // Checks one entry and rewrites its path only after the other checks have passed, so the refusal
  // messages still quote the path as listed.
  auto refuseEntry = [&](std::uint32_t i) -> engine::Status {
    auto& entry = entries[i];
    auto refuse = [&](const std::string& reason) {
      return Failure(std::string(source) + ": " + entryName(i, entry.path) + ": " + reason);
    };
    // Most paths are normal already: they are kept as they are, without a copy.
    std::optional<std::string> normalised;
    if (!IsNormalPath(entry.path)) {
      auto normal = NormalPath(entry.path);
      if (!normal) return refuse("refused path: " + normal.error());
      normalised = std::move(*normal);
    }
    // A view into either `normalised` or entry.path, so it must not be used after the exchange
    // below, which moves from both.
    const std::string_view normal = normalised ? std::string_view(*normalised) : std::string_view(entry.path);
    if (auto own = shellFiles.Reason(normal); !own.empty())
      return refuse("refused path \"" + engine::printableText(normal, kShownPathBytes) + "\": " + own);
    if (!isMd5(entry.md5))
      return refuse("\"md5\" is not 32 hexadecimal digits (\"" + engine::printableText(entry.md5, 64) + "\")");
    if (entry.size < 0 || entry.size > MAX_ENTRY_SIZE)
      return refuse("\"size\" is " + std::to_string(entry.size) + ", not a whole number from 0 to 2^53");
    // std::exchange puts the normal path into the entry and returns the listed one, kept with its
    // index for the message about repeated paths.
    if (normalised) asListed.emplace_back(i, std::exchange(entry.path, std::move(*normalised)));
    return engine::Status::success();
  };
  engine::Status refused = engine::Status::success();
  std::uint32_t checked = 0;
  // Ends with `checked` as the index of the refused entry, or the full count, so the entries
  // before it are exactly those that passed.
  for (; checked < entries.size(); ++checked)
    if (refused = refuseEntry(checked); !refused) break;
  // The normalised paths of the entries that passed.
  PathIndex seen(checked, [&](std::uint32_t i) -> std::string_view { return entries[i].path; });
  // Paths are compared in normal form, so "a/b" and "a//b" collide. A repeat found here lies
  // before the refused entry and replaces its message: if entry 7 has a bad digest but entry 5
  // repeats entry 2, entry 5 is reported.
  seen.insertEach(checked, [&](std::uint32_t i, std::uint32_t earlier) {
    std::string_view listed = entries[i].path;
    for (const auto& [at, path] : asListed)
      if (at == i) listed = path;
    refused = Failure(std::string(source) + ": " + entryName(i, listed) + ": the path \"" +
                      engine::printableText(entries[i].path, kShownPathBytes) + "\" is listed twice (also as " +
                      entryName(earlier, entries[earlier].path) + ")");
    return false;
  });
  return refused;
}

// Returns the normal form of the path, or as the error the reason it is refused, whether for its
// form or because the shell owns it.
engine::Result<std::string> InstalledPath(std::string_view path, const ShellFiles& shellFiles) {
  auto normal = NormalPath(path);
  if (!normal) return normal;
  std::string own = shellFiles.Reason(*normal);
  if (own.empty()) return normal;
  return engine::Failure(std::move(own));
}

std::string InstalledEntryLeftOut(std::string_view source, std::size_t index, std::string_view path,
                                  const std::string& why) {
  return "[ManifestConfig] " + std::string(source) + ": " + entryName(index, path) +
         " is left out, its path is refused: " + why;
}

// Looks at paths alone: digests, sizes and repeated paths are left as they are. The remaining
// entries keep their order.
void NormaliseInstalledEntries(std::vector<ManifestConfig>& entries, const ShellFiles& shellFiles,
                               std::string_view source) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    auto& entry = entries[i];
    // A normal, unreserved path skips the copy InstalledPath makes. Reason runs only once the path
    // is known to be normal, as it requires.
    if (!IsNormalPath(entry.path) || !shellFiles.Reason(entry.path).empty()) {
      auto normal = InstalledPath(entry.path, shellFiles);
      if (!normal) {
        // `i` is the position in the list as it was read, not the one after earlier entries were
        // dropped.
        engine::logWarning(InstalledEntryLeftOut(source, i, entry.path, normal.error()));
        continue;
      }
      entry.path = std::move(*normal);
    }
    // Closes the gaps in place: if entry 1 of four is dropped, 2 moves to 1 and 3 to 2, and the
    // resize cuts the list to three. The test avoids moving an entry onto itself while nothing has
    // been dropped.
    if (kept != i) entries[kept] = std::move(entry);
    ++kept;
  }
  entries.resize(kept);
}

}  // namespace shell::manifestentries
