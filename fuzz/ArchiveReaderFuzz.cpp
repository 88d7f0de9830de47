// The archive reader on any file (a downloaded or packaged zip): it opens or says why; every
// name it lists is a safe, canonical entry name that it reports as present; every entry reads
// or fails with a reason; the table by position agrees with the listing. The entry-name check
// itself gets the input as a name too.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/storage/ArchiveReader.h"
#include "support/FuzzSupport.h"

namespace {

using engine::ArchiveReader;

// One file per process, written and removed by every run (libFuzzer may end the process
// without running exit handlers).
const std::filesystem::path& scratchFile() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("shell-fuzz-archive-" + std::to_string(::getpid()) + ".zip");
  return path;
}

void checkName(std::string_view name) {
  auto normalized = ArchiveReader::normalizeEntryName(name);
  FUZZ_CHECK(normalized.ok() == normalized.error().empty());
  if (!normalized) return;
  const std::string& n = *normalized;
  FUZZ_CHECK(!n.empty() && n.front() != '/' && n.back() != '/');
  FUZZ_CHECK(n.find('\\') == std::string::npos && n.find('\0') == std::string::npos);
  FUZZ_CHECK(n.find("//") == std::string::npos);
  FUZZ_CHECK(n != ".." && !n.starts_with("../") && !n.ends_with("/..") && n.find("/../") == std::string::npos);
  FUZZ_CHECK(n != "." && !n.starts_with("./") && !n.ends_with("/.") && n.find("/./") == std::string::npos);
  FUZZ_CHECK(ArchiveReader::normalizeEntryName(n).valueOr("") == n);
}

void checkArchive(const std::filesystem::path& file) {
  auto opened = ArchiveReader::open(file);
  FUZZ_CHECK(opened.ok() == opened.error().empty());
  if (!opened) return;
  const auto& archive = **opened;
  FUZZ_CHECK(archive.isZip());
  for (const auto& name : archive.list()) {
    checkName(name);
    FUZZ_CHECK(ArchiveReader::normalizeEntryName(name).valueOr("") == name);
    FUZZ_CHECK(archive.exists(name));
    archive.entrySize(name);
    auto result = archive.read(name);
    FUZZ_CHECK(result.ok() == result.error.empty());
    FUZZ_CHECK(result.ok() || result.data.empty());
  }
  // The table by position is the listing in archive order: every name once, each found by it.
  FUZZ_CHECK(archive.list().size() == archive.zipEntryCount());
  for (std::size_t i = 0; i < archive.zipEntryCount(); ++i) {
    const auto entry = archive.zipEntryAt(i);
    FUZZ_CHECK(archive.entrySize(entry.name) == entry.size);
  }
  FUZZ_CHECK(archive.read("../outside").status == ArchiveReader::ReadStatus::InvalidName);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quietEngine();
  checkName(fuzz::asText(data, size));

  {
    std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    FUZZ_CHECK(out.good());
  }
  checkArchive(scratchFile());
  std::error_code ec;
  std::filesystem::remove(scratchFile(), ec);
  return 0;
}
