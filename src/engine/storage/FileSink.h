#pragma once
// A file written in pieces that appears under its final name only when complete: bytes go
// to a temporary file beside the target ("<target>.part"), and commit() flushes it to disk,
// renames it over the target in one step and syncs the folder. Anything but a commit (an
// abort, a failed write, destruction) removes the temporary file, so a failed or cancelled
// write never leaves a partial file behind and never touches an existing target. keep()
// is the one exception: it leaves the temporary file for a resumed write.
//
// A durable commit's order matters: the last write, fsync of the file, close, rename, fsync
// of the folder. Errors name the path and the operating system's reason ("cannot write X: No
// space left on device"). One sink is used by one thread at a time.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace engine {

// The file-system calls a sink makes, as their POSIX namesakes (-1 and errno on failure).
// This base makes the real ones; a test overrides some to watch their order or fail them.
class FileSystemCalls {
 public:
  virtual ~FileSystemCalls() = default;
  virtual int open(const char* path, int flags, mode_t mode);
  virtual ssize_t write(int fd, const void* data, std::size_t size);
  virtual int fsync(int fd);
  virtual int close(int fd);
  virtual int rename(const char* from, const char* to);
  virtual int unlink(const char* path);
  // The size of an open file (fstat).
  virtual int size(int fd, std::uint64_t* bytes);

  // The operating system's, shared by every sink that is given no other.
  static FileSystemCalls& posix();
};

class FileSink {
 public:
  struct Options {
    // Flush the file and sync its folder at commit; a build tool that syncs once at the end
    // turns this off.
    bool durable = true;
    // Continue an existing temporary file (a resumed download) instead of starting empty.
    bool resume = false;
    // The commit leaves the complete file under its temporary name, for a caller that checks
    // it before moving it into place itself (one rename instead of two).
    bool keepTemporaryName = false;
    // The temporary file's name is the target's followed by this.
    const char* temporarySuffix = ".part";
    // Null: the operating system's. Must outlive the sink's open file.
    FileSystemCalls* calls = nullptr;
  };

  FileSink() = default;
  ~FileSink() { abort(); }
  FileSink(FileSink&& other) noexcept;
  FileSink& operator=(FileSink&& other) noexcept;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  // Opens the temporary file (creating missing folders); false with error() set on failure.
  bool open(const std::filesystem::path& target, Options options);
  bool open(const std::filesystem::path& target) { return open(target, Options{}); }
  bool write(std::span<const std::uint8_t> bytes);
  bool write(std::string_view bytes) {
    return write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  }
  bool commit();
  // Closes and removes the temporary file; idempotent.
  void abort();
  // Closes the temporary file and leaves it for a later resume (a transfer that broke off);
  // idempotent.
  void keep();

  bool isOpen() const { return fd_ >= 0; }
  // Bytes in the temporary file (including those of a resumed start).
  std::uint64_t size() const { return size_; }
  const std::filesystem::path& target() const { return target_; }
  std::filesystem::path temporaryPath() const;
  const std::string& error() const { return error_; }

  // The temporary file beside a target, with the default suffix.
  static std::filesystem::path partPath(const std::filesystem::path& target);
  // Syncs a folder, so that renames inside it are durable.
  static void syncDirectory(const std::filesystem::path& dir, FileSystemCalls& calls = FileSystemCalls::posix());

 private:
  bool fail(const std::string& what, const std::filesystem::path& path, int err);
  FileSystemCalls& calls() const { return options_.calls ? *options_.calls : FileSystemCalls::posix(); }

  int fd_ = -1;
  std::filesystem::path target_;
  Options options_;
  std::uint64_t size_ = 0;
  std::string error_;
};

}  // namespace engine
