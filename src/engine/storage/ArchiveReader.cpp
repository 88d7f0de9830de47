/*
 * Reads entries by name out of either a zip file or a plain directory tree. Opening decides which
 * of the two it is: a zip is indexed once into a table searched by name, while a directory is
 * resolved on disk at each call. Names given by callers are normalized first, and the data then
 * flows in pieces to a callback, on which the file-sink and in-memory forms are built. During
 * extraction zipMutex_ is held only around calls on the shared zip handle, so callbacks run
 * without it.
 */
#include "engine/storage/ArchiveReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/storage/FileSink.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

// Bytes moved per step: the compressed bytes read under the archive's lock, and what one
// inflate step produces.
constexpr std::size_t kChunk = 64 * 1024;

std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The text is copied before zip_error_fini, because the string belongs to the error object and
// goes away with it.
std::string zipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

ArchiveReader::ExtractResult failure(ArchiveReader::ReadStatus status, std::string error, std::uint64_t bytes = 0) {
  ArchiveReader::ExtractResult result;
  result.status = status;
  result.error = std::move(error);
  result.bytes = bytes;
  return result;
}

// A file opened from the archive; closed under the archive's lock whatever way the read ends.
struct ZipFileCloser {
  // The mutex is not recursive, so a ZipFile that holds a file must not be reset or destroyed by a
  // thread that already has this lock. extractZip resets it under the lock only while it is still
  // null.
  std::mutex* mutex;
  void operator()(zip_file_t* file) const {
    std::lock_guard lock(*mutex);
    zip_fclose(file);
  }
};
using ZipFile = std::unique_ptr<zip_file_t, ZipFileCloser>;

// Owns one descriptor; -1 stands for a failed open and is not closed. Copying is deleted because
// two owners would close the same number twice.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

// Raw deflate (the zip form, no zlib header); ended by inflateEnd whatever way the read ends.
struct Inflater {
  z_stream stream{};
  bool ready = false;
  // The negative window size tells zlib to expect neither header nor trailer. Such a stream
  // carries no checksum of its own, so extractZip compares the CRC itself.
  Inflater() { ready = inflateInit2(&stream, -MAX_WBITS) == Z_OK; }
  ~Inflater() {
    if (ready) inflateEnd(&stream);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
};

// Compares whole path components, so both paths must already be canonical. With the root /a/b,
// /a/b/c gives "c" and is inside, /a/bc gives "../bc" and is not; the root itself gives "." and
// does not count as inside.
bool isInside(const fs::path& real, const fs::path& root) {
  const fs::path relative = real.lexically_relative(root);
  if (relative.empty() || relative == ".") return false;
  return *relative.begin() != "..";
}

// Streams an open file descriptor to `chunk`; `what` names the file in errors.
ArchiveReader::ExtractResult streamFd(int fd, const std::string& what, const ArchiveReader::ChunkSink& chunk,
                                      const ArchiveReader::StopCheck& stop) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return failure(ArchiveReader::ReadStatus::ReadError, what + ": " + std::strerror(errno));
  if (S_ISDIR(info.st_mode)) return failure(ArchiveReader::ReadStatus::ReadError, what + ": it is a directory");
  // A regular file of 10 bytes gets a 10-byte buffer, one of 1 MB gets kChunk. The lower bound of
  // 1 matters for a file that reports size 0: a read into an empty buffer returns 0, which would
  // look like the end of the file.
  const std::size_t size = S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) : kChunk;
  const std::size_t capacity = std::clamp<std::size_t>(size, 1, kChunk);
  auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
  std::uint64_t total = 0;
  for (;;) {
    if (stop && stop()) return failure(ArchiveReader::ReadStatus::Stopped, what + ": stopped", total);
    ssize_t n = ::read(fd, buffer.get(), capacity);
    if (n < 0) {
      // An interrupted read has moved no data, so it is tried again, after asking stop once more.
      if (errno == EINTR) continue;
      return failure(ArchiveReader::ReadStatus::ReadError, what + ": " + std::strerror(errno), total);
    }
    if (n == 0) break;
    // Counted before delivery: the byte count reported with Stopped includes the piece the
    // receiver refused.
    total += static_cast<std::uint64_t>(n);
    if (!chunk(std::span<const std::uint8_t>(buffer.get(), static_cast<std::size_t>(n))))
      return failure(ArchiveReader::ReadStatus::Stopped, what + ": stopped", total);
  }
  ArchiveReader::ExtractResult result;
  result.status = ArchiveReader::ReadStatus::Ok;
  result.bytes = total;
  return result;
}

// Streams into a sink and commits it; the sink is aborted on any failure.
ArchiveReader::ExtractResult intoSink(FileSink& sink,
                                      const std::function<ArchiveReader::ExtractResult(const ArchiveReader::ChunkSink&)>& run) {
  if (!sink.isOpen()) {
    auto why = sink.error().empty() ? std::string("extract into a file sink that is not open") : sink.error();
    return failure(ArchiveReader::ReadStatus::WriteError, why);
  }
  // A failed write reaches run only as a refused chunk, which comes back as Stopped. This flag
  // tells it apart from a stop the caller asked for, so that the result becomes WriteError.
  bool writeFailed = false;
  auto result = run([&](std::span<const std::uint8_t> bytes) {
    if (sink.write(bytes)) return true;
    writeFailed = true;
    return false;
  });
  if (writeFailed) {
    // The sink's error names the target and the system's reason.
    result = failure(ArchiveReader::ReadStatus::WriteError, sink.error(), result.bytes);
  } else if (result.ok() && !sink.commit()) {
    result = failure(ArchiveReader::ReadStatus::WriteError, sink.error(), result.bytes);
  }
  // Also reached after a failed commit, so a sink that was open ends either committed or aborted.
  if (!result.ok()) sink.abort();
  return result;
}

}  // namespace

// Discarding frees the handle without trying to write anything back, which suits an archive that
// is only read.
void ArchiveReader::ZipCloser::operator()(zip* handle) const { zip_discard(handle); }

// Rebuilds the name from its parts, leaving out empty ones and ".": "a//./b/" becomes "a/b". A
// ".." part is refused rather than resolved, so "a/../b" fails although it would stay inside. The
// zip index and the lookups by name both use this form, so different spellings of one name meet in
// the same entry.
Result<std::string> ArchiveReader::normalizeEntryName(std::string_view name) {
  auto refuse = [&](const char* why) -> Result<std::string> {
    return Failure("invalid entry name " + inQuotes(name) + ": " + why);
  };
  if (name.empty()) return refuse("empty");
  if (name.find('\0') != std::string_view::npos) return refuse("contains a NUL character");
  if (name.find('\\') != std::string_view::npos) return refuse("contains a backslash");
  if (name.front() == '/') return refuse("absolute");
  auto driveLetter = [](std::string_view n) {
    return n.size() >= 2 && n[1] == ':' && std::isalpha(static_cast<unsigned char>(n[0]));
  };
  if (driveLetter(name)) return refuse("has a drive letter");
  std::string out;
  std::size_t start = 0;
  // The last part ends at name.size(), which moves start to size + 1 and ends the loop. The <=
  // allows one more, empty part after a trailing slash, which is then skipped.
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (part == "..") return refuse("climbs out of the archive");
    if (!part.empty() && part != ".") {
      if (!out.empty()) out += '/';
      out += part;
    }
    start = end + 1;
  }
  if (out.empty()) return refuse("names no entry");
  if (driveLetter(out)) return refuse("has a drive letter");  // "./C:/x"
  return out;
}

// A directory becomes a reader with a null zip handle, and that null is what the other methods
// test to choose their branch. Its root is stored in canonical form because isInside compares
// against it. For a zip the reader takes over the handle before indexing, so a refusal by indexZip
// releases it along with the reader.
Result<std::shared_ptr<ArchiveReader>> ArchiveReader::open(const fs::path& path) {
  auto refuse = [&](const std::string& why) { return Failure("cannot open archive " + inQuotes(path.string()) + ": " + why); };
  std::error_code ec;
  auto status = fs::status(path, ec);
  if (ec || !fs::exists(status)) return refuse(ec ? ec.message() : std::string("no such file or directory"));
  if (fs::is_directory(status)) {
    auto archive = std::make_shared<ArchiveReader>(Tag{}, path, nullptr);
    archive->realRoot_ = fs::canonical(path, ec);
    if (ec) return refuse(ec.message());
    return archive;
  }
  int code = 0;
  zip* handle = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (!handle) return refuse(zipErrorText(code));
  auto archive = std::make_shared<ArchiveReader>(Tag{}, path, handle);
  if (auto indexed = archive->indexZip(); !indexed) return refuse(indexed.error());
  return archive;
}

ArchiveReader::ArchiveReader(Tag, fs::path path, zip* handle) : path_(std::move(path)), zip_(handle) {}

ArchiveReader::~ArchiveReader() = default;

std::string ArchiveReader::describe(std::string_view normalized) const {
  return "entry " + inQuotes(normalized) + " of archive " + inQuotes(path_.string());
}

// Collects the usable file entries, sorts their positions by name, then removes repeats.
// zipEntries_ stays in archive order, while zipByName_ holds positions into it in name order for
// findZip. Refused entries do not make the opening fail; they are kept in refused_ and reported in
// one warning.
Status ArchiveReader::indexZip() {
  std::lock_guard lock(zipMutex_);
  const zip_int64_t count = zip_get_num_entries(zip_.get(), 0);
  // Archive indexes and table positions are stored in 32 bits; a larger count would wrap around
  // and point at the wrong entries.
  if (count > static_cast<zip_int64_t>(std::numeric_limits<std::uint32_t>::max()))
    return Failure("it has " + std::to_string(count) + " entries, more than can be read");
  zipEntries_.reserve(count > 0 ? static_cast<std::size_t>(count) : 0);
  // Refused entries with their index, put in archive order once the repeats are known too.
  std::vector<std::pair<std::uint32_t, RefusedEntry>> refused;
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<std::uint32_t>(i);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_.get(), index, ZIP_FL_ENC_RAW, &st) != 0 || !st.name) {
      refused.push_back(
          {index, {"#" + std::to_string(i), "has no readable name: " + std::string(zip_strerror(zip_.get()))}});
      continue;
    }
    std::string_view name(st.name);
    // Tested before normalizing, which would drop the slash and turn the folder "a/" into a file
    // named "a".
    if (!name.empty() && name.back() == '/') continue;  // a directory entry
    auto normalized = normalizeEntryName(name);
    if (!normalized) {
      refused.push_back({index, {std::string(name), normalized.error()}});
      continue;
    }
    // The view normally points at the name held by the open archive, which saves a copy per entry.
    // Only a name that normalizing changed is stored, in renamed_, whose strings must stay where
    // they are as it grows, since the table points into them.
    std::string_view kept = name;
    if (*normalized != name) kept = renamed_.emplace_back(std::move(*normalized));
    zipEntries_.push_back({kept.data(), static_cast<std::uint32_t>(kept.size()), index,
                           (st.valid & ZIP_STAT_SIZE) ? static_cast<std::uint64_t>(st.size) : 0});
  }
  // Not shrunk to fit: the copy would double the table for a moment, for the few slots that
  // directory entries left unused.

  // Sorted by name with ties in archive order: of a repeated name, the first entry counts.
  zipByName_.resize(zipEntries_.size());
  for (std::size_t i = 0; i < zipByName_.size(); ++i) zipByName_[i] = static_cast<std::uint32_t>(i);
  std::stable_sort(zipByName_.begin(), zipByName_.end(),
                   [this](std::uint32_t a, std::uint32_t b) { return zipEntries_[a].view() < zipEntries_[b].view(); });
  std::vector<bool> repeat(zipEntries_.size(), false);
  bool anyRepeat = false;
  // Equal names are neighbours after the sort, so a look at the previous one finds every repeat;
  // of three equal names the second and third are both marked.
  for (std::size_t k = 1; k < zipByName_.size(); ++k) {
    const ZipEntry& entry = zipEntries_[zipByName_[k]];
    if (entry.view() != zipEntries_[zipByName_[k - 1]].view()) continue;
    repeat[zipByName_[k]] = anyRepeat = true;
    // The stored spelling is reported because it can differ from the name it collides with: "a//b"
    // repeats "a/b".
    const char* raw = zip_get_name(zip_.get(), entry.index, ZIP_FL_ENC_RAW);
    refused.push_back({entry.index,
                       {raw ? raw : std::string(entry.view()),
                        "repeats the name " + inQuotes(entry.view()) + " of an earlier entry"}});
  }
  if (anyRepeat) {
    std::vector<std::uint32_t> moved(zipEntries_.size());
    std::size_t kept = 0;
    // Closes the gaps and notes where each entry went. For the names a, a, b the second is a
    // repeat: moved becomes 0, 1, 1, b slides from position 2 to 1, and zipByName_ goes from 0, 1,
    // 2 through 0, 2 to 0, 1.
    for (std::size_t i = 0; i < zipEntries_.size(); ++i) {
      moved[i] = static_cast<std::uint32_t>(kept);
      if (!repeat[i]) zipEntries_[kept++] = zipEntries_[i];
    }
    zipEntries_.resize(kept);
    // Must come before the renumbering below, since repeat is indexed by the old positions.
    std::erase_if(zipByName_, [&](std::uint32_t position) { return repeat[position]; });
    for (auto& position : zipByName_) position = moved[position];
  }

  std::stable_sort(refused.begin(), refused.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  refused_.reserve(refused.size());
  for (auto& [index, entry] : refused) refused_.push_back(std::move(entry));
  if (!refused_.empty()) {
    logWarning("archive " + inQuotes(path_.string()) + " has " + std::to_string(refused_.size()) +
               " entries with unsafe or repeated names, ignored (first: " + inQuotes(refused_.front().name) + ": " +
               refused_.front().reason + ")");
  }
  return Status::success();
}

// Binary search, using the same comparison that sorted zipByName_. The name must already be
// normalized: "./a" would find nothing. The returned pointer leads into zipEntries_ and holds only
// as long as that table is left unchanged.
const ArchiveReader::ZipEntry* ArchiveReader::findZip(std::string_view normalized) const {
  auto it = std::lower_bound(zipByName_.begin(), zipByName_.end(), normalized,
                             [this](std::uint32_t position, std::string_view name) {
                               return zipEntries_[position].view() < name;
                             });
  if (it == zipByName_.end() || zipEntries_[*it].view() != normalized) return nullptr;
  return &zipEntries_[*it];
}

// Follows all links to the real path, then checks that it lies below realRoot_; a link to the root
// itself counts as Outside. Ok says nothing about the kind of file, as a folder resolves too, so
// callers test that themselves.
ArchiveReader::Resolve ArchiveReader::resolveFile(const std::string& normalized, fs::path& real) const {
  std::error_code ec;
  real = fs::canonical(path_ / fs::path(normalized), ec);
  if (ec) return Resolve::Missing;  // missing, a dangling link, or a file where a folder should be
  if (isInside(real, realRoot_)) return Resolve::Ok;
  bool first;
  {
    std::lock_guard lock(warnedMutex_);
    // insert tells whether the name is new, so each such link is warned about once per reader. The
    // lock covers the set alone, not the logging.
    first = warnedLinks_.insert(normalized).second;
  }
  if (first) {
    logWarning("archive " + inQuotes(path_.string()) + ": " + inQuotes(normalized) +
               " is a link that leads outside the archive (to " + inQuotes(real.string()) + "); refused");
  }
  return Resolve::Outside;
}

// A malformed name, a missing entry, a folder and a link that leads outside all give false. The
// zip branch consults only the index, so it needs no lock.
bool ArchiveReader::exists(std::string_view entry) const {
  auto name = normalizeEntryName(entry);
  if (!name) return false;
  if (zip_) return findZip(*name) != nullptr;
  fs::path real;
  if (resolveFile(*name, real) != Resolve::Ok) return false;
  std::error_code ec;
  return fs::is_regular_file(real, ec);
}

// For a zip this is the size the archive declares, which is not checked until the entry is
// extracted. For a directory it is the size on disk at this moment, and the file can change before
// it is read.
std::optional<std::uint64_t> ArchiveReader::entrySize(std::string_view entry) const {
  auto name = normalizeEntryName(entry);
  if (!name) return std::nullopt;
  if (zip_) {
    const auto* found = findZip(*name);
    if (!found) return std::nullopt;
    return found->size;
  }
  fs::path real;
  if (resolveFile(*name, real) != Resolve::Ok) return std::nullopt;
  std::error_code ec;
  if (!fs::is_regular_file(real, ec)) return std::nullopt;
  auto size = fs::file_size(real, ec);
  if (ec) return std::nullopt;
  return size;
}

// Streams one zip entry to chunk. Plain stored or deflated entries are fetched as raw bytes and
// inflated here, outside the lock; others are decoded by the library while the lock is held. Data
// reaches the receiver before the final length and CRC checks, so whoever collects it must discard
// it unless the result is Ok.
ArchiveReader::ExtractResult ArchiveReader::extractZip(const ZipEntry& entry, const ChunkSink& chunk,
                                                       const StopCheck& stop) const {
  // Built only when the entry fails: most never do.
  auto what = [&] { return "cannot read " + describe(entry.view()); };
  auto failed = [&](const std::string& why, std::uint64_t bytes = 0) {
    return failure(ReadStatus::ReadError, what() + ": " + why, bytes);
  };

  zip_stat_t st;
  zip_stat_init(&st);
  ZipFile file(nullptr, ZipFileCloser{&zipMutex_});
  bool raw = false;  // inflated here rather than by the archive library
  {
    std::lock_guard lock(zipMutex_);
    // Raw: the name is not needed here, and a guessed encoding would convert and keep a copy of it.
    if (zip_stat_index(zip_.get(), entry.index, ZIP_FL_ENC_RAW, &st) != 0) return failed(zip_strerror(zip_.get()));
    const bool plain = !(st.valid & ZIP_STAT_ENCRYPTION_METHOD) || st.encryption_method == ZIP_EM_NONE;
    const bool known = (st.valid & ZIP_STAT_COMP_METHOD) &&
                       (st.comp_method == ZIP_CM_STORE || st.comp_method == ZIP_CM_DEFLATE);
    // Raw bytes come from the library unverified, so this path is taken only when the archive
    // states both the size and the CRC that the checks below compare against.
    raw = plain && known && (st.valid & ZIP_STAT_SIZE) && (st.valid & ZIP_STAT_CRC);
    file.reset(zip_fopen_index(zip_.get(), entry.index, raw ? ZIP_FL_COMPRESSED : 0));
    if (!file) return failed(zip_strerror(zip_.get()));
  }
  const bool deflated = raw && st.comp_method == ZIP_CM_DEFLATE;
  const std::uint64_t declared = entry.size;
  const std::size_t inCapacity =
      std::clamp<std::size_t>((st.valid & ZIP_STAT_COMP_SIZE) ? static_cast<std::size_t>(st.comp_size) : kChunk, 1, kChunk);
  auto in = std::make_unique_for_overwrite<std::uint8_t[]>(inCapacity);
  std::unique_ptr<std::uint8_t[]> out;
  // An entry declared as empty still gets one byte of room, so surplus data shows up as too long
  // instead of leaving inflate with nowhere to write.
  const std::size_t outCapacity = std::clamp<std::size_t>(static_cast<std::size_t>(declared), 1, kChunk);
  Inflater inflater;
  if (deflated) {
    if (!inflater.ready) return failed("cannot start inflating");
    out = std::make_unique_for_overwrite<std::uint8_t[]>(outCapacity);
  }

  std::uint64_t total = 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  bool stopped = false, tooLong = false;
  // Tests the length before passing anything on, so the receiver is never handed more than the
  // declared size. False ends the read, and the two flags tell the code after the loop why. Empty
  // pieces are dropped, since inflate can consume input without producing output.
  auto deliver = [&](const std::uint8_t* bytes, std::size_t n) {
    if (n == 0) return true;
    if (total + n > declared) {
      tooLong = true;
      return false;
    }
    total += n;
    crc = crc32(crc, bytes, static_cast<uInt>(n));
    if (!chunk(std::span<const std::uint8_t>(bytes, n))) {
      stopped = true;
      return false;
    }
    return true;
  };

  bool ended = !deflated;  // a deflate stream must reach its end marker
  for (;;) {
    // Asked once per piece of compressed input; while that piece is being inflated, only the
    // receiver can end the read.
    if (stop && stop()) return failure(ReadStatus::Stopped, what() + ": stopped", total);
    zip_int64_t n;
    {
      // Released between pieces, so other reads of the same archive can go on while this one
      // inflates, and a receiver may call this reader itself without a deadlock.
      std::lock_guard lock(zipMutex_);
      n = zip_fread(file.get(), in.get(), inCapacity);
    }
    if (n < 0) {
      std::lock_guard lock(zipMutex_);
      return failed(zip_file_strerror(file.get()), total);
    }
    if (n == 0) break;
    if (!deflated) {
      if (!deliver(in.get(), static_cast<std::size_t>(n))) break;
      continue;
    }
    auto& z = inflater.stream;
    z.next_in = in.get();
    z.avail_in = static_cast<uInt>(n);
    bool more = true;
    while (more) {
      z.next_out = out.get();
      z.avail_out = static_cast<uInt>(outCapacity);
      const int rc = inflate(&z, Z_NO_FLUSH);
      // Z_BUF_ERROR is let through because it only means that this call could make no progress,
      // for example when the call before filled the output just as the input ran out. The outer
      // loop then fetches more input; if there is none, the missing end marker is reported below.
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
        return failed(std::string("corrupt compressed data (") + (z.msg ? z.msg : "inflate error") + ")", total);
      if (!deliver(out.get(), outCapacity - z.avail_out)) break;
      if (rc == Z_STREAM_END) {
        ended = true;
        break;
      }
      // More output may be pending while the output buffer came back full.
      more = z.avail_in > 0 || z.avail_out == 0;
      if (rc == Z_BUF_ERROR) more = false;  // no progress without more input
    }
    // The breaks above leave only the inner loop; this carries a refusal or the end marker on to
    // the reading loop.
    if (tooLong || stopped || ended) break;
  }
  // The order of these checks matters: a read cut short by the receiver or by the length test
  // usually lacks its end marker and has a wrong total as well, so the real cause is reported
  // first.
  if (stopped) return failure(ReadStatus::Stopped, what() + ": stopped", total);
  if (tooLong)
    return failed("it inflates past its declared size of " + std::to_string(declared) + " bytes", total);
  if (!ended) return failed("the compressed data ends early", total);
  if (total != declared)
    return failed("it holds " + std::to_string(total) + " bytes where the archive declares " + std::to_string(declared),
                  total);
  if ((st.valid & ZIP_STAT_CRC) && crc != st.crc) return failed("CRC mismatch", total);
  ExtractResult result;
  result.status = ReadStatus::Ok;
  result.bytes = total;
  return result;
}

// InvalidName covers both a malformed name and a directory link that leads outside. A folder in a
// directory archive resolves and is then refused by streamFd as ReadError, whereas folder entries
// of a zip are never indexed and give NotFound.
ArchiveReader::ExtractResult ArchiveReader::extract(std::string_view entry, const ChunkSink& chunk,
                                                    const StopCheck& stop) const {
  auto name = normalizeEntryName(entry);
  if (!name) return failure(ReadStatus::InvalidName, name.error() + " in archive " + inQuotes(path_.string()));
  auto notFound = [&] {
    return failure(ReadStatus::NotFound, "no entry " + inQuotes(*name) + " in archive " + inQuotes(path_.string()));
  };
  if (zip_) {
    const auto* found = findZip(*name);
    if (!found) return notFound();
    return extractZip(*found, chunk, stop);
  }
  fs::path real;
  switch (resolveFile(*name, real)) {
    case Resolve::Missing:
      return notFound();
    case Resolve::Outside:
      return failure(ReadStatus::InvalidName, describe(*name) + " is a link that leads outside the archive");
    case Resolve::Ok:
      break;
  }
  // The resolved path has no links left; O_NOFOLLOW keeps a swapped-in link out.
  Fd fd(::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.fd < 0) {
    // The file can vanish between resolveFile and open, which then counts as not found rather than
    // as a read error.
    if (errno == ENOENT) return notFound();
    return failure(ReadStatus::ReadError, "cannot read " + describe(*name) + ": " + std::strerror(errno));
  }
  return streamFd(fd.fd, "cannot read " + describe(*name), chunk, stop);
}

// The commit happens only after the whole read returned Ok, so a zip entry's size and CRC have
// been checked by then.
ArchiveReader::ExtractResult ArchiveReader::extract(std::string_view entry, FileSink& sink, const StopCheck& stop) const {
  return intoSink(sink, [&](const ChunkSink& chunk) { return extract(entry, chunk, stop); });
}

// The position counts entries of the zip table, as in zipEntryAt, not of the archive: with a
// folder at archive index 0 and a file at index 1, the file has position 0. The range is tested
// inside the callback so that a bad position also aborts the sink. A directory archive has an
// empty table, so there each position gives NotFound.
ArchiveReader::ExtractResult ArchiveReader::extractZipEntryAt(std::size_t position, FileSink& sink,
                                                             const StopCheck& stop) const {
  return intoSink(sink, [&](const ChunkSink& chunk) {
    if (position >= zipEntries_.size()) {
      return failure(ReadStatus::NotFound, "no zip entry at position " + std::to_string(position) + " in archive " +
                                               inQuotes(path_.string()));
    }
    return extractZip(zipEntries_[position], chunk, stop);
  });
}

// Unlike extractZipEntryAt, a position out of range throws std::out_of_range here.
ArchiveReader::EntryInfo ArchiveReader::zipEntryAt(std::size_t position) const {
  const ZipEntry& entry = zipEntries_.at(position);
  return {entry.view(), entry.size};
}

// Sends a file through the same streaming and sink steps as an archive entry. The argument is a
// file system path, not an entry name, so it is not normalized and a link is followed.
ArchiveReader::ExtractResult ArchiveReader::copyFile(const fs::path& file, FileSink& sink, const StopCheck& stop) {
  return intoSink(sink, [&](const ChunkSink& chunk) {
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.fd < 0) {
      return failure(errno == ENOENT ? ReadStatus::NotFound : ReadStatus::ReadError,
                     "cannot read " + file.string() + ": " + std::strerror(errno));
    }
    return streamFd(fd.fd, "cannot read " + file.string(), chunk, stop);
  });
}

// Collects an entry in memory and applies the limit twice: to the declared size, then to the bytes
// that arrive, because a file in a directory can grow in between. A size equal to the limit is
// accepted. On failure the data is left empty.
ArchiveReader::ReadResult ArchiveReader::read(std::string_view entry, std::uint64_t limit) const {
  ReadResult result;
  auto name = normalizeEntryName(entry);
  if (!name) {
    result.status = ReadStatus::InvalidName;
    result.error = name.error() + " in archive " + inQuotes(path_.string());
    return result;
  }
  auto tooLarge = [&](const std::string& size) {
    result.status = ReadStatus::ReadError;
    result.data.clear();
    result.error = "cannot read " + describe(*name) + ": it holds " + size + " bytes, more than the read limit of " +
                   std::to_string(limit);
    return result;
  };
  // A declared size over the limit is refused before anything is read or allocated.
  if (auto declared = entrySize(*name)) {
    if (*declared > limit) return tooLarge(std::to_string(*declared));
    // The declared size is the archive's word only: reserve no more than a modest amount up front.
    constexpr std::uint64_t kMaxReserve = std::uint64_t(64) << 20;
    // An entry declaring 3 GB gets 64 MB reserved and grows beyond that only as real bytes arrive;
    // one declaring 1 MB gets 1 MB.
    result.data.reserve(static_cast<std::size_t>(std::min(*declared, kMaxReserve)));
  }
  bool overLimit = false;
  auto extracted = extract(*name, [&](std::span<const std::uint8_t> bytes) {
    // With a limit of 100 and 80 bytes held, a piece of 30 is refused whole. extract reports that
    // as Stopped, and overLimit turns it into the size error.
    if (result.data.size() + bytes.size() > limit) {
      overLimit = true;
      return false;
    }
    result.data.insert(result.data.end(), bytes.begin(), bytes.end());
    return true;
  });
  if (overLimit) return tooLarge("more than " + std::to_string(limit));
  if (!extracted.ok()) {
    result.status = extracted.status;
    result.data.clear();
    result.data.shrink_to_fit();
    result.error = std::move(extracted.error);
    return result;
  }
  result.status = ReadStatus::Ok;
  return result;
}

// Lists the regular files below the root, sorted by name. names holds the text of the returned
// entries, so the caller must keep it alive and unchanged while using them.
std::vector<ArchiveReader::EntryInfo> ArchiveReader::directoryEntries(std::vector<std::string>& names) const {
  // Links are followed while they stay inside; a link back to a folder that is being walked
  // (a loop) is not.
  struct Found {
    std::string name;
    std::uint64_t size;
  };
  std::vector<Found> found;
  // Holds only the folders on the way down to the current one, not all that were visited. A folder
  // reached both directly and through a link elsewhere is therefore listed under both names, while
  // a link to one of its own parents is skipped.
  std::vector<fs::path> walking{realRoot_};
  std::function<void(const fs::path&, const std::string&)> walk = [&](const fs::path& dir, const std::string& prefix) {
    std::error_code ec;
    // An error ends the listing of this folder only; what was found so far is kept.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = prefix + it->path().filename().string();
      fs::path real = it->path();
      std::error_code entryError;
      // Only links go through resolveFile, which rejects dangling ones and those that leave the
      // root. Other entries keep the path they were found under.
      if (it->is_symlink(entryError) && resolveFile(name, real) != Resolve::Ok) continue;
      auto status = fs::status(real, entryError);
      if (entryError) continue;
      if (fs::is_directory(status)) {
        auto canonical = fs::canonical(real, entryError);
        if (entryError || std::find(walking.begin(), walking.end(), canonical) != walking.end()) continue;
        walking.push_back(canonical);
        walk(real, name + "/");
        walking.pop_back();
      } else if (fs::is_regular_file(status)) {
        auto size = fs::file_size(real, entryError);
        // A file whose size cannot be read is still listed, with size 0.
        found.push_back({name, entryError ? 0 : size});
      }
    }
  };
  walk(path_, "");
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.name < b.name; });
  names.clear();
  names.reserve(found.size());
  for (auto& f : found) names.push_back(std::move(f.name));
  std::vector<EntryInfo> infos;
  infos.reserve(found.size());
  // Built only once names is complete, because adding to it later could move the strings the
  // entries refer to.
  for (std::size_t i = 0; i < found.size(); ++i) infos.push_back({names[i], found[i].size});
  return infos;
}

// A zip is visited in archive order and a directory in name order, so a caller that needs one
// order must sort, as list does. For a directory the names last only until this returns; visit
// must copy what it keeps.
void ArchiveReader::forEachEntry(const std::function<void(const EntryInfo&)>& visit) const {
  if (zip_) {
    for (const auto& entry : zipEntries_) visit({entry.view(), entry.size});
    return;
  }
  std::vector<std::string> names;
  for (const auto& info : directoryEntries(names)) visit(info);
}

// The prefix is compared as plain characters, not as a folder: "ab" matches both "ab/x" and "abc".
// It is not normalized either, so "./a" matches nothing, while an empty prefix lists everything.
std::vector<std::string> ArchiveReader::list(std::string_view prefix) const {
  std::vector<std::string> names;
  forEachEntry([&](const EntryInfo& entry) {
    if (entry.name.compare(0, prefix.size(), prefix) == 0) names.emplace_back(entry.name);
  });
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace engine
