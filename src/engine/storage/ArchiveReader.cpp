#include "engine/storage/ArchiveReader.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace {

std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string zipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace

std::optional<std::string> ArchiveReader::normalizeEntryName(std::string_view name, std::string* error) {
  auto refuse = [&](const char* why) -> std::optional<std::string> {
    if (error) *error = "invalid entry name " + inQuotes(name) + ": " + why;
    return std::nullopt;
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

ArchiveReader::OpenResult ArchiveReader::open(const std::filesystem::path& path) {
  OpenResult result;
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    result.error = "cannot open archive " + inQuotes(path.string()) + ": " +
                   (ec ? ec.message() : std::string("no such file or directory"));
    return result;
  }
  if (std::filesystem::is_directory(status)) {
    result.archive = std::make_shared<ArchiveReader>(Tag{}, path, nullptr);
    return result;
  }
  int code = 0;
  zip* handle = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (!handle) {
    result.error = "cannot open archive " + inQuotes(path.string()) + ": " + zipErrorText(code);
    return result;
  }
  result.archive = std::make_shared<ArchiveReader>(Tag{}, path, handle);
  result.archive->indexZip();
  return result;
}

ArchiveReader::ArchiveReader(Tag, std::filesystem::path path, zip* handle) : path_(std::move(path)), zip_(handle) {}

ArchiveReader::~ArchiveReader() {
  if (zip_) zip_discard(zip_);
}

void ArchiveReader::indexZip() {
  std::lock_guard lock(zipMutex_);
  zip_int64_t count = zip_get_num_entries(zip_, 0);
  std::size_t unsafe = 0;
  std::string firstUnsafe;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(zip_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    if (!raw) continue;
    std::string_view name(raw);
    if (!name.empty() && name.back() == '/') continue;  // a directory entry
    auto normalized = normalizeEntryName(name);
    if (!normalized) {
      if (unsafe++ == 0) firstUnsafe = raw;
      continue;
    }
    zipIndex_.emplace(std::move(*normalized), static_cast<std::uint64_t>(i));
  }
  if (unsafe > 0) {
    logWarning("archive " + inQuotes(path_.string()) + " has " + std::to_string(unsafe) +
               " entries with unsafe names, ignored (first: " + inQuotes(firstUnsafe) + ")");
  }
}

std::filesystem::path ArchiveReader::directoryFile(const std::string& normalized) const {
  return path_ / std::filesystem::path(normalized);
}

bool ArchiveReader::exists(std::string_view entry) const {
  auto name = normalizeEntryName(entry);
  if (!name) return false;
  if (zip_) return zipIndex_.count(*name) > 0;
  std::error_code ec;
  return std::filesystem::is_regular_file(directoryFile(*name), ec);
}

std::optional<std::uint64_t> ArchiveReader::entrySize(std::string_view entry) const {
  auto name = normalizeEntryName(entry);
  if (!name) return std::nullopt;
  if (zip_) {
    auto it = zipIndex_.find(*name);
    if (it == zipIndex_.end()) return std::nullopt;
    std::lock_guard lock(zipMutex_);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_, it->second, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return std::nullopt;
    return st.size;
  }
  std::error_code ec;
  auto file = directoryFile(*name);
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  auto size = std::filesystem::file_size(file, ec);
  if (ec) return std::nullopt;
  return size;
}

ArchiveReader::ReadResult ArchiveReader::read(std::string_view entry) const {
  ReadResult result;
  auto name = normalizeEntryName(entry, &result.error);
  if (!name) {
    result.status = ReadStatus::InvalidName;
    result.error += " in archive " + inQuotes(path_.string());
    return result;
  }
  auto notFound = [&] {
    result.status = ReadStatus::NotFound;
    result.error = "no entry " + inQuotes(*name) + " in archive " + inQuotes(path_.string());
    return result;
  };
  auto failed = [&](const std::string& why) {
    result.status = ReadStatus::ReadError;
    result.data.clear();
    result.error = "cannot read entry " + inQuotes(*name) + " of archive " + inQuotes(path_.string()) + ": " + why;
    return result;
  };

  if (zip_) {
    auto it = zipIndex_.find(*name);
    if (it == zipIndex_.end()) return notFound();
    std::lock_guard lock(zipMutex_);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_, it->second, 0, &st) != 0) return failed(zip_strerror(zip_));
    zip_file_t* file = zip_fopen_index(zip_, it->second, 0);
    if (!file) return failed(zip_strerror(zip_));
    // The declared size is the archive's word only: a damaged entry may claim terabytes.
    constexpr std::uint64_t kMaxReserve = std::uint64_t(64) << 20;
    if (st.valid & ZIP_STAT_SIZE) result.data.reserve(static_cast<std::size_t>(std::min(st.size, kMaxReserve)));
    std::uint8_t buffer[64 * 1024];
    for (;;) {
      zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
      if (n < 0) {
        std::string why = zip_file_strerror(file);
        zip_fclose(file);
        return failed(why);
      }
      if (n == 0) break;
      result.data.insert(result.data.end(), buffer, buffer + n);
    }
    int closed = zip_fclose(file);
    if (closed != 0) return failed(zipErrorText(closed));
    result.status = ReadStatus::Ok;
    return result;
  }

  auto path = directoryFile(*name);
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status)) return notFound();
  if (!std::filesystem::is_regular_file(status)) return failed("not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) return failed(std::strerror(errno));
  auto size = std::filesystem::file_size(path, ec);
  if (!ec) result.data.reserve(static_cast<std::size_t>(size));
  char buffer[64 * 1024];
  while (in) {
    in.read(buffer, sizeof buffer);
    auto n = in.gcount();
    if (n <= 0) break;
    result.data.insert(result.data.end(), buffer, buffer + n);
  }
  if (in.bad()) return failed("read error");
  result.status = ReadStatus::Ok;
  return result;
}

std::vector<std::string> ArchiveReader::list(std::string_view prefix) const {
  std::vector<std::string> names;
  if (zip_) {
    for (const auto& [name, index] : zipIndex_) {
      if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
    }
  } else {
    std::error_code ec;
    std::filesystem::recursive_directory_iterator it(path_, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      auto name = it->path().lexically_relative(path_).generic_string();
      if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(std::move(name));
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace engine
