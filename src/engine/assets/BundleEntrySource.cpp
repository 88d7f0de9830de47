/*
 * Reads zip entries by name under a byte limit, from either an ArchiveReader or a zip kept in
 * memory. The first variant forwards to the reader and adds the limit checks. The second must be
 * opened once before use: open() builds a map from normalized names to zip positions, and
 * entrySize() and read() look names up there. Its zip handle is shared by all callers, so a mutex
 * serializes the calls made after opening. fromMemory() hands out a source only when opening
 * succeeded.
 */
#include "engine/assets/BundleEntrySource.h"

#include <zip.h>

#include <mutex>
#include <unordered_map>

namespace engine {

namespace {

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

class ArchiveEntries : public BundleEntrySource {
 public:
  explicit ArchiveEntries(std::shared_ptr<ArchiveReader> archive) : archive_(std::move(archive)) {}

  std::optional<std::uint64_t> entrySize(const std::string& entry) const override {
    return archive_->entrySize(entry);
  }

  // The declared size is compared first, so an oversized entry is refused without being read. When
  // no size is known, the call goes on to the reader, whose own status is returned.
  ArchiveReader::ReadResult read(const std::string& entry, std::uint64_t limit) const override {
    auto size = archive_->entrySize(entry);
    if (size && *size > limit) {
      ArchiveReader::ReadResult result;
      result.error = "entry " + inQuotes(entry) + " of " + inQuotes(archive_->path().string()) + " declares " +
                     std::to_string(*size) + " bytes, more than the limit of " + std::to_string(limit);
      return result;
    }
    auto result = archive_->read(entry);
    // Checks the bytes actually delivered as well: with a limit of 100, an entry declaring 80 but
    // yielding 120 passes the first test and is dropped here.
    if (result.ok() && result.data.size() > limit) {
      result.status = ArchiveReader::ReadStatus::ReadError;
      result.data = {};
      result.error = "entry " + inQuotes(entry) + " of " + inQuotes(archive_->path().string()) + " is larger than declared";
    }
    return result;
  }

 private:
  std::shared_ptr<ArchiveReader> archive_;
};

class MemoryEntries : public BundleEntrySource {
 public:
  MemoryEntries(std::vector<std::uint8_t> bytes, std::string source) : bytes_(std::move(bytes)), source_(std::move(source)) {}
  // The handle is released in the destructor body, before the members go, because it still refers
  // to bytes_. It is null when open() failed.
  ~MemoryEntries() override {
    if (zip_) zip_discard(zip_);
  }

  Status open() {
    zip_error_t ze;
    zip_error_init(&ze);
    // The 0 leaves ownership of the buffer with this object, and libzip reads it in place. bytes_
    // must therefore stay unchanged for as long as zip_ is open.
    zip_source_t* src = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &ze);
    if (!src) {
      Failure failure("cannot read " + inQuotes(source_) + ": " + zip_error_strerror(&ze));
      zip_error_fini(&ze);
      return failure;
    }
    // The consistency checks compare the central directory with the local headers.
    zip_ = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &ze);
    // A failed open does not take over the source, so it is freed here; after a successful one it
    // belongs to zip_. The message is built before zip_error_fini, since its text comes from ze.
    if (!zip_) {
      Failure failure("cannot read " + inQuotes(source_) + " as a zip: " + zip_error_strerror(&ze));
      zip_error_fini(&ze);
      zip_source_free(src);
      return failure;
    }
    zip_error_fini(&ze);
    const zip_int64_t count = zip_get_num_entries(zip_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
      const char* raw = zip_get_name(zip_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
      if (!raw) continue;
      std::string_view name(raw);
      // Directory entries end in a slash and are left out, so looking one up gives "no such
      // entry".
      if (name.empty() || name.back() == '/') continue;
      auto normalized = ArchiveReader::normalizeEntryName(name);
      if (!normalized) continue;  // unsafe names are never looked up
      // emplace keeps the existing element, so if two entries normalize to the same name, the
      // earlier one in the archive is used and the later one cannot be reached.
      index_.emplace(std::move(*normalized), static_cast<zip_uint64_t>(i));
    }
    return Status::success();
  }

  std::optional<std::uint64_t> entrySize(const std::string& entry) const override {
    auto name = ArchiveReader::normalizeEntryName(entry);
    if (!name) return std::nullopt;
    auto it = index_.find(*name);
    if (it == index_.end()) return std::nullopt;
    // The name lookup above needs no lock because index_ does not change after open(). The handle
    // does: even a const query may update its state.
    std::lock_guard lock(mutex_);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_, it->second, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return std::nullopt;
    return st.size;
  }

  ArchiveReader::ReadResult read(const std::string& entry, std::uint64_t limit) const override {
    ArchiveReader::ReadResult result;
    // Clears a partly filled buffer, so a failed read never returns some of the data beside its
    // error.
    auto fail = [&](ArchiveReader::ReadStatus status, std::string why) {
      result.status = status;
      result.data = {};
      result.error = "entry " + inQuotes(entry) + " of " + inQuotes(source_) + ": " + why;
      return result;
    };
    auto name = ArchiveReader::normalizeEntryName(entry);
    if (!name) return fail(ArchiveReader::ReadStatus::InvalidName, "invalid name");
    auto it = index_.find(*name);
    if (it == index_.end()) return fail(ArchiveReader::ReadStatus::NotFound, "no such entry");
    // Held until the function returns, decompression and error texts included, so reads from one
    // source run one after another.
    std::lock_guard lock(mutex_);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_, it->second, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
      return fail(ArchiveReader::ReadStatus::ReadError, zip_strerror(zip_));
    // Must come before the resize below, which allocates whatever size the entry declares.
    if (st.size > limit)
      return fail(ArchiveReader::ReadStatus::ReadError, "declares " + std::to_string(st.size) +
                                                            " bytes, more than the limit of " + std::to_string(limit));
    zip_file_t* file = zip_fopen_index(zip_, it->second, 0);
    if (!file) return fail(ArchiveReader::ReadStatus::ReadError, zip_strerror(zip_));
    result.data.resize(static_cast<std::size_t>(st.size));
    std::uint64_t got = 0;
    // zip_fread may deliver less than asked, so the loop continues from got. If 10 bytes are
    // declared and 7 exist, the next read gives 0, the loop ends, and the comparison of got with
    // st.size fails.
    while (got < st.size) {
      zip_int64_t n = zip_fread(file, result.data.data() + got, st.size - got);
      if (n < 0) {
        std::string why = zip_file_strerror(file);
        zip_fclose(file);
        return fail(ArchiveReader::ReadStatus::ReadError, why);
      }
      if (n == 0) break;
      got += static_cast<std::uint64_t>(n);
    }
    // One byte more than declared means the entry lies about its size.
    std::uint8_t extra;
    // With 10 declared and 12 present, this read returns 1 and the entry is refused. A negative
    // result, meaning a read error, is refused by the same test.
    const zip_int64_t more = got == st.size ? zip_fread(file, &extra, 1) : 0;
    // Closed before either result is judged, so the file handle is released on the failing paths
    // too.
    const int closed = zip_fclose(file);
    if (got != st.size || more != 0)
      return fail(ArchiveReader::ReadStatus::ReadError, "its data does not match the declared size");
    if (closed != 0) return fail(ArchiveReader::ReadStatus::ReadError, "checksum or format error");
    result.status = ArchiveReader::ReadStatus::Ok;
    return result;
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::string source_;
  zip_t* zip_ = nullptr;
  std::unordered_map<std::string, zip_uint64_t> index_;  // set once in open()
  mutable std::mutex mutex_;                             // guards every call on zip_
};

}  // namespace

std::shared_ptr<BundleEntrySource> BundleEntrySource::fromArchive(std::shared_ptr<ArchiveReader> archive) {
  return std::make_shared<ArchiveEntries>(std::move(archive));
}

Result<std::shared_ptr<BundleEntrySource>> BundleEntrySource::fromMemory(std::vector<std::uint8_t> bytes,
                                                                         const std::string& source) {
  auto entries = std::make_shared<MemoryEntries>(std::move(bytes), source);
  // On failure the half-built object goes out of scope here and takes the bytes with it; the
  // caller gets only the reason.
  if (auto opened = entries->open(); !opened) return Failure(opened.error());
  return std::shared_ptr<BundleEntrySource>(std::move(entries));
}

}  // namespace engine
