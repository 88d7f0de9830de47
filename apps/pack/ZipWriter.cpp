/*
 * Collects entries and hands them to libzip only when an archive is wanted. build() and write()
 * open an archive, in memory or on disk, and both fill it through addEntries(), so an entry gets
 * the same settings either way. libzip reads the sources when zip_close() runs, so the entries and
 * the files they name must stay unchanged until then, and a read error can surface that late.
 */
#include "ZipWriter.h"

#include <zip.h>

#include <system_error>

#include "PackCommands.h"

namespace pack {

namespace {

// 2000-01-01 00:00 in the zip's own date form, so no time zone enters the bytes.
constexpr zip_uint16_t kDosDate = (20 << 9) | (1 << 5) | 1;
constexpr zip_uint16_t kDosTime = 0;
// A plain file, rw-r--r--, whoever built it.
constexpr zip_uint32_t kUnixAttributes = 0100644u << 16;

void check(bool ok, zip_t* za, const std::string& what) {
  if (!ok) throw PackError("zip: cannot " + what + ": " + (za ? zip_strerror(za) : "zip error"));
}

}  // namespace

void ZipWriter::addBytes(std::string name, std::string bytes, bool store) {
  entries_.push_back({std::move(name), std::move(bytes), {}, store});
}

void ZipWriter::addFile(std::string name, std::filesystem::path source, bool store) {
  entries_.push_back({std::move(name), {}, std::move(source), store});
}

void ZipWriter::addEntries(zip_t* za) const {
  for (const auto& e : entries_) {
    zip_source_t* src = nullptr;
    // An empty `source` path marks an entry made from bytes. The buffer is borrowed, not copied
    // (last argument 0), so entries_ must stay untouched until the archive is closed.
    if (e.source.empty()) {
      src = zip_source_buffer(za, e.bytes.data(), e.bytes.size(), 0);
    } else {
      std::error_code ec;
      if (!std::filesystem::is_regular_file(e.source, ec)) throw PackError("zip: '" + e.source.string() + "' is not a file");
      src = zip_source_file(za, e.source.c_str(), 0, -1);
    }
    check(src != nullptr, za, "add \"" + e.name + "\"");
    const zip_int64_t at = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
    // zip_file_add takes over the source only on success; after a failure it must be freed here,
    // before check() throws.
    if (at < 0) zip_source_free(src);
    check(at >= 0, za, "add \"" + e.name + "\"");
    const auto i = static_cast<zip_uint64_t>(at);
    check(zip_set_file_compression(za, i, e.store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) == 0, za, "set the compression");
    check(zip_file_set_dostime(za, i, kDosTime, kDosDate, 0) == 0, za, "set a time stamp");
    check(zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, kUnixAttributes) == 0, za, "set the attributes");
  }
}

std::string ZipWriter::build() const {
  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &ze);
  if (!out) throw PackError("zip: cannot create a buffer");
  // Closing or discarding the archive gives up one reference to the buffer; this extra one keeps
  // it readable afterwards.
  zip_source_keep(out);
  zip_t* za = zip_open_from_source(out, ZIP_TRUNCATE, &ze);
  if (!za) {
    zip_source_free(out);
    throw PackError(std::string("zip: cannot start: ") + zip_error_strerror(&ze));
  }
  try {
    addEntries(za);
  } catch (...) {
    zip_discard(za);
    zip_source_free(out);
    throw;
  }
  // A failed close leaves the archive open, so it still needs zip_discard, and its message must be
  // copied before that frees it.
  if (zip_close(za) != 0) {
    const std::string why = zip_strerror(za);
    zip_discard(za);
    zip_source_free(out);
    throw PackError("zip: cannot finish: " + why);
  }
  std::string bytes;
  bool ok = false;
  if (zip_source_open(out) == 0) {
    zip_source_seek(out, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(out);
    zip_source_seek(out, 0, SEEK_SET);
    if (size >= 0) {
      bytes.resize(static_cast<std::size_t>(size));
      // A short read or an error (-1) differs from `size`, so a partial archive is not returned.
      ok = zip_source_read(out, bytes.data(), bytes.size()) == size;
    }
    zip_source_close(out);
  }
  zip_source_free(out);
  if (!ok) throw PackError("zip: cannot read the finished archive back");
  return bytes;
}

void ZipWriter::write(const std::filesystem::path& path) const {
  std::error_code ec;
  // ZIP_EXCL makes zip_open fail on an existing file, so an earlier one is deleted first.
  std::filesystem::remove(path, ec);
  int error = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
  if (!za) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, error);
    const std::string why = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    throw PackError("zip: cannot create '" + path.string() + "': " + why);
  }
  try {
    addEntries(za);
  } catch (...) {
    zip_discard(za);
    throw;
  }
  if (zip_close(za) != 0) {
    const std::string why = zip_strerror(za);
    zip_discard(za);
    std::filesystem::remove(path, ec);
    throw PackError("zip: cannot write '" + path.string() + "': " + why);
  }
}

}  // namespace pack
