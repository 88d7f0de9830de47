/*
 * Decodes the binary dependency file into the maps inherited from the text reader. Bytes pass
 * through a bounds-checked cursor: first the string table, then records until the bytes run out,
 * whose full names and dependencies are indexes into that table. The table must therefore be
 * complete before the first record is read. Each finished record goes to Store at once, so an
 * error thrown later leaves the earlier ones in place.
 */
#include "shell/assetbundles/AssetBundleDataBinaryReader.h"

#include <cstring>


namespace Quenrix::ABSystem {

namespace {

// Reads forward only, and every read checks the bytes left before it touches them. The start must
// not lie beyond the end, since remaining() subtracts unsigned numbers and would wrap.
class BinaryCursor {
 public:
  BinaryCursor(std::span<const std::uint8_t> bytes, std::size_t start) : b_(bytes), pos_(start) {}

  bool atEnd() const { return pos_ == b_.size(); }
  std::size_t remaining() const { return b_.size() - pos_; }

  std::int32_t int32() {
    need(4, "a number");
    // Least significant byte first, whatever the machine's own order: 2C 01 00 00 gives 300, and
    // FF FF FF FF gives -1.
    std::uint32_t v = std::uint32_t(b_[pos_]) | std::uint32_t(b_[pos_ + 1]) << 8 | std::uint32_t(b_[pos_ + 2]) << 16 |
                      std::uint32_t(b_[pos_ + 3]) << 24;
    pos_ += 4;
    return static_cast<std::int32_t>(v);
  }

  // A byte count in 7-bit groups, least significant first, then that many bytes.
  std::string string() {
    std::uint64_t length = 0;
    for (int shift = 0;; shift += 7) {
      // Shifts 0 to 28 cover five bytes; a sixth is refused. For example AC 02 gives 0x2C + (2 <<
      // 7) = 44 + 256 = 300.
      if (shift >= 35) throw DependencyFileError(at("a string length longer than five bytes"));
      need(1, "a string length");
      const std::uint8_t byte = b_[pos_++];
      length |= std::uint64_t(byte & 0x7F) << shift;
      if (!(byte & 0x80)) break;
    }
    // Five groups can carry 35 bits, hence the 64-bit length and this check before any memory is
    // taken for the string.
    if (length > 0xFFFFFFFFu || length > remaining())
      throw DependencyFileError(at("a string of " + std::to_string(length) + " bytes runs past the end"));
    std::string s(reinterpret_cast<const char*>(b_.data()) + pos_, static_cast<std::size_t>(length));
    pos_ += static_cast<std::size_t>(length);
    return s;
  }

  std::string at(const std::string& what) const {
    return "dependency file: " + what + " at byte " + std::to_string(pos_);
  }

 private:
  void need(std::size_t n, const char* what) {
    if (remaining() < n) throw DependencyFileError(at(std::string("the file ends inside ") + what));
  }
  std::span<const std::uint8_t> b_;
  std::size_t pos_;
};

}  // namespace

void AssetBundleDataBinaryReader::Read(std::istream& fs) { ReadBytes(ReadAll(fs)); }

void AssetBundleDataBinaryReader::ReadBytes(std::span<const std::uint8_t> bytes) {
  // Another header stores nothing and is no error, as in the text form.
  if (bytes.size() < 4 || std::memcmp(bytes.data(), "ABDB", 4) != 0) return;
  BinaryCursor in(bytes, 4);
  const std::int32_t count = in.int32();
  // Every string takes at least its length byte.
  if (count < 0 || static_cast<std::size_t>(count) > in.remaining())
    throw DependencyFileError(in.at("a string table of " + std::to_string(count) + " strings does not fit"));
  std::vector<std::string> table;
  table.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) table.push_back(in.string());

  // Room for one record per 48 bytes left, so 4800 bytes reserve 100 entries; it is only an
  // estimate and the maps can still grow.
  infoMap.reserve(infoMap.size() + in.remaining() / 48);
  shortName2FullName.reserve(shortName2FullName.size() + in.remaining() / 48);
  while (!in.atEnd()) {
    auto record = std::make_shared<AssetBundleData>();
    record->debugName = in.string();
    const std::int32_t fullIndex = in.int32();
    if (fullIndex < 0 || fullIndex >= count)
      throw DependencyFileError("dependency file: full-name index " + std::to_string(fullIndex) +
                                " is outside the string table of " + std::to_string(count) + " strings");
    record->fullName = table[static_cast<std::size_t>(fullIndex)];
    record->shortName = in.string();
    record->hash = in.string();
    record->compositeType = static_cast<AssetBundleExportType>(in.int32());
    const std::int32_t deps = in.int32();
    // Each dependency is a four-byte index, so 40 bytes left allow at most 10; checking first
    // keeps a damaged count from reserving huge memory.
    if (deps < 0 || static_cast<std::size_t>(deps) > in.remaining() / 4)
      throw DependencyFileError(in.at(std::to_string(deps) + " dependencies do not fit"));
    record->dependencies.reserve(static_cast<std::size_t>(deps));
    for (std::int32_t i = 0; i < deps; ++i) {
      const std::int32_t index = in.int32();
      // The number printed is the index that does not fit.
      if (index < 0 || index >= count)
        throw DependencyFileError("数组越界" + std::to_string(index) + " name:" + record->fullName +
                                  " debugname:" + record->debugName);
      record->dependencies.push_back(table[static_cast<std::size_t>(index)]);
    }
    Store(std::move(record));
  }
}

}  // namespace Quenrix::ABSystem
