/*
 * Collects named assets in memory and packs them, behind a JSON index, into the bytes of one zip.
 * add() checks an asset, then appends its description to index_ and its bytes to contents_; the
 * two lists run in parallel, so position i means the same asset in both. build() is const and
 * writes the whole zip anew from those lists. Entry names come from an asset's position, so the
 * order of the add() calls is part of the output.
 */
#include "engine/assets/BundleArchiveWriter.h"

#include <zip.h>

#include <cctype>
#include <ctime>

#include "engine/core/Errors.h"

namespace engine {

namespace {

// 2000-01-01 00:00 local time: zip time stamps carry no zone, so any fixed moment will do.
std::time_t fixedTime() {
  // tm_year counts from 1900, so 100 is the year 2000. The -1 leaves daylight saving to mktime,
  // which keeps the local clock reading at midnight.
  std::tm t{};
  t.tm_year = 100;
  t.tm_mon = 0;
  t.tm_mday = 1;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// The entry name of the n-th asset: "assets/<n>" with the asset's extensions when they are plain.
std::string entryName(std::size_t n, const std::string& assetName) {
  // With n = 3, "ui/Icon.PNG" becomes "assets/3.png". The number alone keeps entries apart, so
  // assets with equal base names in different folders cannot collide.
  const auto slash = assetName.find_last_of('/');
  const std::string base = slash == std::string::npos ? assetName : assetName.substr(slash + 1);
  std::string ext;
  // The first dot counts, so "a.tar.gz" keeps ".tar.gz"; a leading dot, as in ".profile", starts
  // no extension.
  if (auto dot = base.find('.'); dot != std::string::npos && dot > 0) {
    ext = base.substr(dot);
    for (char& c : ext) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.') {
        ext.clear();
        break;
      }
    }
    if (ext.size() > 24 || ext.find("..") != std::string::npos || ext.back() == '.') ext.clear();
  }
  return "assets/" + std::to_string(n) + ext;
}

void check(bool ok, zip_t* za, const char* what) {
  if (!ok) throw IOError(std::string("bundle archive: cannot ") + what + ": " + (za ? zip_strerror(za) : "zip error"));
}

}  // namespace

BundleArchiveWriter::BundleArchiveWriter(std::string bundleName) { index_.bundleName = std::move(bundleName); }

// Every check comes before the first change, so a rejected asset leaves both lists as they were.
void BundleArchiveWriter::add(std::string name, BundleAssetKind kind, std::vector<std::uint8_t> bytes) {
  if (name.empty() || name.size() > BundleIndex::MaxNameBytes)
    throw ArgumentError("bundle archive: asset name \"" + name + "\" is empty or too long");
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) throw ArgumentError("bundle archive: asset name \"" + name + "\" has a control character");
  for (const auto& a : index_.assets)
    if (a.name == name) throw ArgumentError("bundle archive: asset \"" + name + "\" is added twice");
  if (bytes.size() > BundleIndex::MaxAssetBytes)
    throw ArgumentError("bundle archive: asset \"" + name + "\" is larger than the limit");
  BundleIndexEntry entry;
  // Must run before the name is moved away below, and before the push, so that the first asset
  // gets number 0.
  entry.entry = entryName(index_.assets.size(), name);
  entry.name = std::move(name);
  entry.kind = kind;
  entry.size = bytes.size();
  index_.assets.push_back(std::move(entry));
  contents_.push_back(std::move(bytes));
}

std::vector<std::uint8_t> BundleArchiveWriter::build() const {
  const std::string indexText = index_.write();
  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &ze);
  if (!out) throw IOError("bundle archive: cannot create a buffer");
  // An open zip_t owns one reference to its source and gives it up on close or discard. This extra
  // one keeps the buffer alive so that the finished bytes can be read after zip_close.
  zip_source_keep(out);
  zip_t* za = zip_open_from_source(out, ZIP_TRUNCATE, &ze);
  if (!za) {
    zip_source_free(out);
    throw IOError(std::string("bundle archive: cannot start the zip: ") + zip_error_strerror(&ze));
  }
  const std::time_t stamp = fixedTime();
  auto addEntry = [&](const std::string& name, const void* data, std::size_t size, bool store) {
    // The final 0 means libzip neither copies nor frees the data. It is read as late as zip_close,
    // so indexText and contents_ have to stay unchanged until then.
    zip_source_t* src = zip_source_buffer(za, data, size, 0);
    check(src != nullptr, za, "add an entry");
    const zip_int64_t at = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    // zip_file_add takes over the source only when it succeeds; after a failure it is still ours
    // to free.
    if (at < 0) zip_source_free(src);
    check(at >= 0, za, "add an entry");
    const auto i = static_cast<zip_uint64_t>(at);
    check(zip_set_file_compression(za, i, store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) == 0, za, "set the compression");
    check(zip_file_set_mtime(za, i, stamp, 0) == 0, za, "set a time stamp");
  };
  try {
    addEntry(std::string(BundleIndex::EntryName), indexText.data(), indexText.size(), true);
    for (std::size_t i = 0; i < contents_.size(); ++i)
      addEntry(index_.assets[i].entry, contents_[i].data(), contents_[i].size(), false);
  } catch (...) {
    zip_discard(za);
    zip_source_free(out);
    throw;
  }
  // The entries are compressed and written here. A failed close leaves za open, so its message is
  // copied before the discard destroys it.
  if (zip_close(za) != 0) {
    std::string why = zip_strerror(za);
    zip_discard(za);
    zip_source_free(out);
    throw IOError("bundle archive: cannot finish the zip: " + why);
  }
  std::vector<std::uint8_t> bytes;
  if (zip_source_open(out) == 0) {
    zip_source_seek(out, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(out);
    zip_source_seek(out, 0, SEEK_SET);
    if (size > 0) {
      bytes.resize(static_cast<std::size_t>(size));
      const zip_int64_t got = zip_source_read(out, bytes.data(), bytes.size());
      // A short read counts as failure. The index entry makes a finished zip non-empty, so the
      // empty vector can stand for a failed open, size or read in the one test below.
      if (got != size) bytes.clear();
    }
    zip_source_close(out);
  }
  zip_source_free(out);
  if (bytes.empty()) throw IOError("bundle archive: cannot read the finished zip back");
  return bytes;
}

}  // namespace engine
