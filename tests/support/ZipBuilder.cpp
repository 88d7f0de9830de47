/*
 * Collects entries in memory and turns them into a zip file with libzip when write is called.
 * Since write only reads entries_, one builder can write several archives, and stored_ applies to
 * every file entry whenever stored() was called.
 */
#include "support/ZipBuilder.h"

#include <zip.h>

#include <stdexcept>

namespace testsupport {

ZipBuilder& ZipBuilder::add(std::string name, std::string content) {
  return add(std::move(name), std::vector<std::uint8_t>(content.begin(), content.end()));
}

ZipBuilder& ZipBuilder::add(std::string name, std::vector<std::uint8_t> content) {
  entries_.push_back(Entry{std::move(name), std::move(content), false});
  return *this;
}

ZipBuilder& ZipBuilder::addDirectory(std::string name) {
  // The trailing slash is added only when missing, so "a" and "a/" give the same entry.
  if (name.empty() || name.back() != '/') name += '/';
  entries_.push_back(Entry{std::move(name), {}, true});
  return *this;
}

ZipBuilder& ZipBuilder::stored(bool on) {
  stored_ = on;
  return *this;
}

void ZipBuilder::write(const std::filesystem::path& path) const {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  // The error text is copied before zip_discard frees the archive that owns it; code matters only
  // when zip_open gave no archive.
  auto fail = [&](const std::string& what) {
    std::string why = archive ? zip_strerror(archive) : std::to_string(code);
    if (archive) zip_discard(archive);
    throw std::runtime_error("ZipBuilder: " + what + " (" + path.string() + "): " + why);
  };
  if (!archive) fail("cannot create");
  for (const auto& entry : entries_) {
    zip_int64_t index;
    if (entry.directory) {
      index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_GUESS);
      if (index < 0) fail("cannot add " + entry.name);
      continue;
    }
    // The buffer is read at zip_close, while entries_ is still alive. Names are guessed, so a
    // name that is no valid UTF-8 is stored as its raw bytes.
    zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
    if (!source) fail("cannot add " + entry.name);
    // A later file of the same name replaces the earlier one.
    index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_GUESS | ZIP_FL_OVERWRITE);
    if (index < 0) {
      // The archive takes ownership of the source only when the add succeeds.
      zip_source_free(source);
      fail("cannot add " + entry.name);
    }
    if (stored_ && zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0)
      fail("cannot store " + entry.name);
  }
  if (zip_close(archive) != 0) fail("cannot write");
}

}  // namespace testsupport
