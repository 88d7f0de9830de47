// Files, folders and path names for scripts, confined to the data directory (and, for
// reading, the package): see engine/storage/Files.h.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/lua/Publish.h"
#include "engine/storage/Files.h"

namespace engine {

// Registers the script side of Files.h, one chain of calls per type. An entry gives the script's
// name, the C++ function, a help text and the parameter names, which must stay in the order of the
// C++ parameters. A function added to Files.h reaches scripts only once it gets an entry here;
// Files::resolve, Files::allowed and Path::Matches have none. No path is checked in this function:
// confinement belongs to the File and Directory functions it binds.
void publishFiles(lua::Publisher& lua) {
  // The fields are bound read-only because the object is a result handed back by
  // File.GetAttributes, and writing to it would change nothing on disk. Size and time are doubles,
  // which hold whole numbers exactly up to 2^53.
  lua.publish<FileAttributes>("FileAttributes", "What File.GetAttributes tells about a path.")
      .readOnlyField("exists", &FileAttributes::exists, "Whether anything is there.")
      .readOnlyField("isDirectory", &FileAttributes::isDirectory, "Whether it is a folder.")
      .readOnlyField("isReadOnly", &FileAttributes::isReadOnly, "Whether nobody may write it.")
      .readOnlyField("isHidden", &FileAttributes::isHidden, "Whether its name starts with a dot.")
      .readOnlyField("size", &FileAttributes::size, "Bytes of a file; 0 for a folder.")
      .readOnlyField("lastWriteTime", &FileAttributes::lastWriteTime, "When it was last written, in seconds since 1970 (UTC).");

  // Most entries bind the C++ function directly; Copy goes through a lambda that passes its three
  // arguments on unchanged. A question mark after a parameter name, as in "overwrite?", marks one
  // that a script may leave out.
  lua.publish<File>("File", "Whole files: a relative path is inside the data directory; writes stay in it, reads may also use the package.")
      .staticMethod("ReadAllText", &File::ReadAllText, "The file's bytes as a string.", {"path"})
      .staticMethod("ReadAllBytes", &File::ReadAllBytes, "The file's bytes (a byte string).", {"path"})
      .staticMethod("WriteAllText", &File::WriteAllText, "Replaces the file with the text, whole or not at all (folders are made).",
                    {"path", "text"})
      .staticMethod("WriteAllBytes", &File::WriteAllBytes, "Replaces the file with the bytes, whole or not at all.",
                    {"path", "bytes"})
      .staticMethod("AppendAllText", &File::AppendAllText, "Adds the text at the end of the file (made when missing).",
                    {"path", "text"})
      .staticMethod("Exists", &File::Exists, "Whether a file (not a folder) is there.", {"path"})
      .staticMethod("Delete", &File::Delete, "Removes a file; a missing one is no error.", {"path"})
      .staticMethod("Copy", [](std::string_view from, std::string_view to, bool overwrite) { File::Copy(from, to, overwrite); },
                    "Copies a file; an existing target is an error unless overwrite is true.",
                    {"from", "to", "overwrite?"})
      .staticMethod("Move", &File::Move, "Moves a file inside the data directory; the target must not exist.",
                    {"from", "to"})
      .staticMethod("GetAttributes", &File::GetAttributes, "Existence, kind, size and time of a path.", {"path"});

  // Delete, GetFiles and GetDirectories go through lambdas because their trailing parameters are
  // marked as optional, while the C++ functions declare no default arguments.
  lua.publish<Directory>("Directory", "Folders, confined as File is.")
      .staticMethod("Exists", &Directory::Exists, "Whether a folder is there.", {"path"})
      .staticMethod("CreateDirectory", &Directory::CreateDirectory, "Makes a folder and its missing parents.", {"path"})
      .staticMethod("Delete", [](std::string_view path, bool recursive) { Directory::Delete(path, recursive); },
                    "Removes a folder: an empty one, or everything in it with recursive true; never the data directory.",
                    {"path", "recursive?"})
      .staticMethod("GetFiles",
                    [](std::string_view path, std::optional<std::string> pattern, bool recursive) {
                      // Only a missing pattern becomes "*"; an empty string is a value and is
                      // passed on as it is. The string made by value_or lives until the end of
                      // this full expression, so the string_view parameter stays valid throughout
                      // the call, and the result holds strings of its own.
                      return Directory::GetFiles(path, pattern.value_or("*"), recursive);
                    },
                    "GetFiles(path, pattern, recursive): the sorted paths of the files whose names match (\"*\", \"?\"); pattern \"*\" when left out.",
                    {"path", "pattern?", "recursive?"})
      .staticMethod("GetDirectories",
                    [](std::string_view path, std::optional<std::string> pattern, bool recursive) {
                      // Uses the same default as GetFiles, so leaving out the pattern lists
                      // folders of any name. Keep the two in step, since the help text here refers
                      // scripts to GetFiles.
                      return Directory::GetDirectories(path, pattern.value_or("*"), recursive);
                    },
                    "The sorted paths of the folders in a folder, as GetFiles does for files.",
                    {"path", "pattern?", "recursive?"});

  // These functions work on names alone, so a result may point outside the allowed folders:
  // Combine("saves", "/tmp/x") gives "/tmp/x". Such a path is judged only when it is handed to
  // File or Directory.
  lua.publish<Path>("Path", "Path names; nothing here touches the file system.")
      .staticMethod("Combine", &Path::Combine, "a and b joined by a separator (b alone when it is absolute).",
                    {"a", "b"})
      .staticMethod("GetFileName", &Path::GetFileName, "The last part of a path.", {"path"})
      .staticMethod("GetFileNameWithoutExtension", &Path::GetFileNameWithoutExtension, "The last part without its extension.",
                    {"path"})
      .staticMethod("GetExtension", &Path::GetExtension, "The extension with its dot, or \"\".", {"path"})
      .staticMethod("GetDirectoryName", &Path::GetDirectoryName, "Everything before the last part.", {"path"})
      .staticMethod("ChangeExtension", &Path::ChangeExtension, "The path with another extension (\"\" removes it).",
                    {"path", "extension"})
      .staticMethod("HasExtension", &Path::HasExtension, "Whether the last part has an extension.", {"path"})
      .staticMethod("IsPathRooted", &Path::IsPathRooted, "Whether the path is absolute.", {"path"})
      .staticMethod("GetFullPath", &Path::GetFullPath, "The absolute, normalised path; a relative one is taken inside the data directory.",
                    {"path"})
      .constant("DirectorySeparatorChar", std::string("/"), "The separator of path parts.");
}

}  // namespace engine
