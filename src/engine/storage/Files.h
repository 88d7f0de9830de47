#pragma once
// Files, folders and path names as game scripts use them. Every path is confined: a
// relative path is taken inside the persistent data directory, and the path (links
// resolved) must lie inside the persistent data directory to be written, or inside it or the
// package (its folder and its streaming assets folder, when they are folders) to be read.
// Anything else is refused with an ArgumentError naming the operation and the path, before
// the file system is touched. Failures of the file system itself are IOErrors naming the
// path and the system's reason. Files are written whole through a temporary file that is
// renamed into place, so a reader never sees half a file.
//
// The directories come from the current engine's Application. Main thread or any thread,
// as long as the engine lives.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Files {
 public:
  enum class Access { Read, Write };
  // The file system path a script's path names; throws ArgumentError when it is empty, holds
  // a NUL byte or lies outside what `access` allows. `what` names the operation in messages.
  static std::filesystem::path resolve(std::string_view path, Access access, std::string_view what);
  // Whether the path lies inside what `access` allows (no error).
  static bool allowed(std::string_view path, Access access);
};

// What File.GetAttributes tells about a path.
struct FileAttributes {
  bool exists = false;
  bool isDirectory = false;
  bool isReadOnly = false;  // nobody may write it
  bool isHidden = false;    // its name starts with '.'
  double size = 0;          // bytes; 0 for folders
  double lastWriteTime = 0; // seconds since 1970-01-01 UTC
};

class File {
 public:
  static std::string ReadAllText(std::string_view path);
  static std::vector<std::uint8_t> ReadAllBytes(std::string_view path);
  // Replace the file (creating missing folders), whole or not at all.
  static void WriteAllText(std::string_view path, std::string_view text);
  static void WriteAllBytes(std::string_view path, const std::vector<std::uint8_t>& bytes);
  static void AppendAllText(std::string_view path, std::string_view text);
  static bool Exists(std::string_view path);  // a file (not a folder)
  // Removes a file; a missing one is no error, a folder is.
  static void Delete(std::string_view path);
  static void Copy(std::string_view from, std::string_view to, bool overwrite);
  static void Move(std::string_view from, std::string_view to);
  static FileAttributes GetAttributes(std::string_view path);
};

class Directory {
 public:
  static bool Exists(std::string_view path);
  // Creates the folder and its missing parents.
  static void CreateDirectory(std::string_view path);
  // Removes a folder: an empty one, or with everything in it when `recursive`. The data
  // directory itself is never removed.
  static void Delete(std::string_view path, bool recursive);
  // Paths of the files (folders) in a folder whose names match `pattern` ("*" any run of
  // characters, "?" one), sorted; with `recursive` those of every folder below it too.
  static std::vector<std::string> GetFiles(std::string_view path, std::string_view pattern, bool recursive);
  static std::vector<std::string> GetDirectories(std::string_view path, std::string_view pattern, bool recursive);
};

// Path names only; nothing here touches the file system or is confined.
class Path {
 public:
  static std::string Combine(std::string_view a, std::string_view b);  // b when it is absolute
  static std::string GetFileName(std::string_view path);
  static std::string GetFileNameWithoutExtension(std::string_view path);
  static std::string GetExtension(std::string_view path);  // with its dot; "" when none
  static std::string GetDirectoryName(std::string_view path);
  static std::string ChangeExtension(std::string_view path, std::string_view extension);
  static bool HasExtension(std::string_view path);
  static bool IsPathRooted(std::string_view path);
  // The absolute, normalised form; a relative path is taken inside the data directory.
  static std::string GetFullPath(std::string_view path);
  // Whether a file name matches a pattern of "*" and "?".
  static bool Matches(std::string_view name, std::string_view pattern);
};

}  // namespace engine
