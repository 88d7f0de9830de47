/*
 * Implements file, folder and path functions that confine disk access to a few root folders. The
 * file and folder functions first pass their path through Files::resolve, which makes it absolute
 * against the data directory, resolves links and throws ArgumentError when the result lies outside
 * the roots for the requested access; the work is then done on the resolved path. Failures
 * reported by the file system mostly surface as IOError, with the calling function's name in
 * front. Whole-file writes go through FileSink, while appends write to the target directly. The
 * Path functions work on the text alone and check no access.
 */
#include "engine/storage/Files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/Errors.h"
#include "engine/storage/FileSink.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The weak form resolves links in the part of the path that exists and normalizes the rest, so a
// file about to be created can be checked too. On an error the path is only normalized as text.
fs::path canonicalOf(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::weakly_canonical(p, ec);
  return ec ? p.lexically_normal() : c;
}

// True when `p` is `root` or lies below it (both canonical).
bool within(const fs::path& p, const fs::path& root) {
  // Compares whole components, not characters: with root /data/app, the path /data/app2/x fails at
  // "app2" although its text starts with the root's.
  auto r = root.begin(), i = p.begin();
  for (; r != root.end(); ++r, ++i) {
    if (r->empty()) continue;  // a trailing separator
    if (i == p.end() || *i != *r) return false;
  }
  return true;
}

bool isFolder(const std::string& p) {
  std::error_code ec;
  return !p.empty() && fs::is_directory(p, ec);
}

// Write access yields at most the data directory, so package files can be read but not changed. An
// empty data path adds no root, which leaves writes with nowhere allowed.
std::vector<fs::path> roots(Files::Access access) {
  auto& app = Engine::current().app();
  std::vector<fs::path> out;
  if (!app.persistentDataPath().empty()) out.push_back(canonicalOf(app.persistentDataPath()));
  if (access == Files::Access::Read) {
    // The package is readable where it is a folder; a zipped package is read through web requests.
    if (isFolder(app.dataPath())) out.push_back(canonicalOf(app.dataPath()));
    if (isFolder(app.streamingAssetsPath())) out.push_back(canonicalOf(app.streamingAssetsPath()));
  }
  return out;
}

fs::path dataDirectory() { return fs::path(Engine::current().app().persistentDataPath()); }

// An absolute path passes through unchanged here; whether it is permitted is decided later by
// resolve().
fs::path absoluteOf(std::string_view path) {
  fs::path p{std::string(path)};
  if (p.is_relative()) p = dataDirectory() / p;
  return p;
}

std::string reason(const std::error_code& ec) { return ec.message(); }

[[noreturn]] void fail(std::string_view what, const fs::path& p, const std::string& why) {
  throw IOError(std::string(what) + ": \"" + p.string() + "\": " + why);
}

std::vector<std::uint8_t> readBytes(const fs::path& p, std::string_view what) {
  std::error_code ec;
  // Checked up front because opening a folder for reading can succeed on Linux and fail only at
  // the first read.
  if (fs::is_directory(p, ec)) fail(what, p, "is a folder");
  std::ifstream in(p, std::ios::binary);
  if (!in) fail(what, p, std::strerror(errno));
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) fail(what, p, "read error");
  return bytes;
}

void writeWhole(const fs::path& p, std::string_view bytes, std::string_view what) {
  std::error_code ec;
  if (fs::is_directory(p, ec)) fail(what, p, "is a folder");
  FileSink sink;
  // The chain stops at the first failing step, whose reason is in sink.error(). An existing file
  // keeps its old content until commit() renames the new one over it, and the sink's destructor
  // removes whatever was not committed.
  if (!sink.open(p) || !sink.write(bytes) || !sink.commit()) throw IOError(std::string(what) + ": " + sink.error());
}

// Appends the full paths of the entries of one kind, folders or non-folders, whose own name
// matches the pattern; the folders leading to an entry play no part in the match.
void collect(const fs::path& dir, std::string_view pattern, bool recursive, bool folders, std::string_view what,
             std::vector<std::string>& out) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) fail(what, dir, "no such folder");
  auto visit = [&](const fs::directory_entry& e) {
    // A separate code keeps a failed query on one entry from ending the walk. Such an entry, for
    // example a dangling link, counts as a non-folder.
    std::error_code t;
    const bool folder = e.is_directory(t);
    if (folder == folders && Path::Matches(e.path().filename().string(), pattern)) out.push_back(e.path().string());
  };
  if (recursive) {
    // Links to folders are reported but not descended into, the iterator's default, so a link
    // cycle cannot trap the walk. A failed step sets ec, which ends the loop and is thrown below
    // in place of a partial list.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      visit(*it);
  } else {
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
      visit(*it);
  }
  if (ec) fail(what, dir, reason(ec));
  // Directory iteration has no defined order; sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
}

}  // namespace

fs::path Files::resolve(std::string_view path, Access access, std::string_view what) {
  if (path.empty()) throw ArgumentError(std::string(what) + ": the path is empty");
  // System calls end a path at the first NUL, so the path checked here and the one opened could
  // otherwise differ.
  if (path.find('\0') != std::string_view::npos) throw ArgumentError(std::string(what) + ": the path holds a NUL byte");
  // Links and ".." are resolved before the comparison: with /d/save as the data directory, "../x"
  // becomes /d/x and is refused. Callers must use the returned path, not the text they passed in.
  const fs::path p = canonicalOf(absoluteOf(path));
  for (const auto& root : roots(access))
    if (within(p, root)) return p;
  throw ArgumentError(std::string(what) + ": the path \"" + std::string(path) + "\" is outside " +
                      (access == Access::Write ? "the data directory" : "the data directory and the package"));
}

// An empty path or one holding a NUL byte also gives false; exceptions other than ArgumentError
// pass through.
bool Files::allowed(std::string_view path, Access access) {
  try {
    resolve(path, access, "");
    return true;
  } catch (const ArgumentError&) {
    return false;
  }
}

std::string File::ReadAllText(std::string_view path) {
  auto bytes = readBytes(Files::resolve(path, Files::Access::Read, "File.ReadAllText"), "File.ReadAllText");
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> File::ReadAllBytes(std::string_view path) {
  return readBytes(Files::resolve(path, Files::Access::Read, "File.ReadAllBytes"), "File.ReadAllBytes");
}

void File::WriteAllText(std::string_view path, std::string_view text) {
  writeWhole(Files::resolve(path, Files::Access::Write, "File.WriteAllText"), text, "File.WriteAllText");
}

void File::WriteAllBytes(std::string_view path, const std::vector<std::uint8_t>& bytes) {
  writeWhole(Files::resolve(path, Files::Access::Write, "File.WriteAllBytes"),
             std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), "File.WriteAllBytes");
}

void File::AppendAllText(std::string_view path, std::string_view text) {
  const auto p = Files::resolve(path, Files::Access::Write, "File.AppendAllText");
  std::error_code ec;
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  // Appending bypasses FileSink, so a failure midway can leave part of the text in the file. A
  // folder that could not be created above shows up here as a failed open.
  std::ofstream out(p, std::ios::binary | std::ios::app);
  if (!out) fail("File.AppendAllText", p, std::strerror(errno));
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Small texts may still sit in the stream's buffer; without the flush, a full disk would be
  // noticed only in the destructor, which reports nothing.
  out.flush();
  if (!out) fail("File.AppendAllText", p, "write error");
}

// Folders give false. A path outside the readable roots throws instead of giving false.
bool File::Exists(std::string_view path) {
  std::error_code ec;
  return fs::is_regular_file(Files::resolve(path, Files::Access::Read, "File.Exists"), ec);
}

void File::Delete(std::string_view path) {
  const auto p = Files::resolve(path, Files::Access::Write, "File.Delete");
  std::error_code ec;
  if (fs::is_directory(p, ec)) fail("File.Delete", p, "is a folder (Directory.Delete removes folders)");
  // remove() returns false without an error when nothing is there, so deleting a missing file
  // succeeds quietly.
  if (!fs::remove(p, ec) && ec) fail("File.Delete", p, reason(ec));
}

void File::Copy(std::string_view from, std::string_view to, bool overwrite) {
  const auto src = Files::resolve(from, Files::Access::Read, "File.Copy");
  const auto dst = Files::resolve(to, Files::Access::Write, "File.Copy");
  std::error_code ec;
  if (!overwrite && fs::exists(dst, ec)) fail("File.Copy", dst, "exists already");
  // The source is held in memory as a whole before the target is opened, so memory use grows with
  // the file's size.
  auto bytes = readBytes(src, "File.Copy");
  writeWhole(dst, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), "File.Copy");
}

void File::Move(std::string_view from, std::string_view to) {
  // The source needs write access as well, since a move removes it; a package file can be copied
  // but not moved.
  const auto src = Files::resolve(from, Files::Access::Write, "File.Move");
  const auto dst = Files::resolve(to, Files::Access::Write, "File.Move");
  std::error_code ec;
  if (!fs::is_regular_file(src, ec)) fail("File.Move", src, "no such file");
  // rename() would silently replace an existing file, so this check is what protects the target.
  if (fs::exists(dst, ec)) fail("File.Move", dst, "exists already");
  if (dst.has_parent_path()) fs::create_directories(dst.parent_path(), ec);
  fs::rename(src, dst, ec);
  if (ec) fail("File.Move", src, reason(ec));
}

FileAttributes File::GetAttributes(std::string_view path) {
  const auto p = Files::resolve(path, Files::Access::Read, "File.GetAttributes");
  FileAttributes a;
  std::error_code ec;
  const auto status = fs::status(p, ec);
  // A missing path is no error: the caller gets the default attributes.
  if (ec || !fs::exists(status)) return a;
  a.exists = true;
  a.isDirectory = fs::is_directory(status);
  const auto writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  // Looks at the mode bits alone: 0444 counts as read-only and 0644 does not, whoever is running
  // the process.
  a.isReadOnly = (status.permissions() & writable) == fs::perms::none;
  a.isHidden = p.filename().string().starts_with('.');
  if (!a.isDirectory) a.size = static_cast<double>(fs::file_size(p, ec));
  const auto written = fs::last_write_time(p, ec);
  if (!ec) {
    // The file clock may count from another epoch, so the time is converted first; the result is
    // seconds since 1970 with the fraction kept.
    const auto sys = std::chrono::file_clock::to_sys(written);
    a.lastWriteTime = std::chrono::duration<double>(sys.time_since_epoch()).count();
  }
  return a;
}

bool Directory::Exists(std::string_view path) {
  std::error_code ec;
  return fs::is_directory(Files::resolve(path, Files::Access::Read, "Directory.Exists"), ec);
}

void Directory::CreateDirectory(std::string_view path) {
  const auto p = Files::resolve(path, Files::Access::Write, "Directory.CreateDirectory");
  std::error_code ec;
  // A folder that exists already is not an error, so repeated calls succeed.
  fs::create_directories(p, ec);
  if (ec || !fs::is_directory(p, ec)) fail("Directory.CreateDirectory", p, ec ? reason(ec) : "a file is in the way");
}

void Directory::Delete(std::string_view path, bool recursive) {
  const auto p = Files::resolve(path, Files::Access::Write, "Directory.Delete");
  // Both sides are canonical, so ".", an absolute spelling or a link to the data directory are all
  // caught.
  if (p == canonicalOf(dataDirectory())) fail("Directory.Delete", p, "the data directory itself is never removed");
  std::error_code ec;
  if (!fs::is_directory(p, ec)) fail("Directory.Delete", p, "no such folder");
  // Without recursive, remove() fails on a folder that still has content, and that error is thrown
  // below.
  if (recursive)
    fs::remove_all(p, ec);
  else
    fs::remove(p, ec);
  if (ec) fail("Directory.Delete", p, reason(ec));
}

std::vector<std::string> Directory::GetFiles(std::string_view path, std::string_view pattern, bool recursive) {
  std::vector<std::string> out;
  collect(Files::resolve(path, Files::Access::Read, "Directory.GetFiles"), pattern.empty() ? "*" : pattern, recursive,
          false, "Directory.GetFiles", out);
  return out;
}

std::vector<std::string> Directory::GetDirectories(std::string_view path, std::string_view pattern, bool recursive) {
  std::vector<std::string> out;
  collect(Files::resolve(path, Files::Access::Read, "Directory.GetDirectories"), pattern.empty() ? "*" : pattern,
          recursive, true, "Directory.GetDirectories", out);
  return out;
}

std::string Path::Combine(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  if (b.empty()) return std::string(a);
  // An absolute second part replaces the first: "a" and "b" give "a/b", but "a" and "/b" give
  // "/b".
  return (fs::path(std::string(a)) / fs::path(std::string(b))).string();
}

std::string Path::GetFileName(std::string_view path) { return fs::path(std::string(path)).filename().string(); }

// Drops the last extension only: "x/b.tar.gz" gives "b.tar".
std::string Path::GetFileNameWithoutExtension(std::string_view path) {
  return fs::path(std::string(path)).stem().string();
}

// The dot is part of the result, as in ".gz"; a name such as ".profile" has no extension.
std::string Path::GetExtension(std::string_view path) { return fs::path(std::string(path)).extension().string(); }

std::string Path::GetDirectoryName(std::string_view path) {
  return fs::path(std::string(path)).parent_path().string();
}

// "png" and ".png" have the same effect, and an empty extension removes the current one.
std::string Path::ChangeExtension(std::string_view path, std::string_view extension) {
  fs::path p{std::string(path)};
  if (extension.empty()) return p.replace_extension().string();
  std::string ext(extension);
  if (!ext.starts_with('.')) ext = "." + ext;
  return p.replace_extension(ext).string();
}

bool Path::HasExtension(std::string_view path) { return fs::path(std::string(path)).has_extension(); }

bool Path::IsPathRooted(std::string_view path) { return fs::path(std::string(path)).has_root_directory(); }

// Works on the text without resolving links, so the result can differ from the path Files::resolve
// returns.
std::string Path::GetFullPath(std::string_view path) { return absoluteOf(path).lexically_normal().string(); }

bool Path::Matches(std::string_view name, std::string_view pattern) {
  // Iterative wildcard match with one backtrack point for the latest '*'.
  std::size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      // On a mismatch the latest '*' takes one more character and matching restarts after it. For
      // "aab" against "*ab", the second 'a' fails against 'b', mark moves to 1, and "ab" then
      // matches from there.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Pattern left over means no match: "a" fails against "ab" but matches "a*", whose star may
  // stand for nothing.
  return p == pattern.size();
}

}  // namespace engine
