/*
 * Parses the text dependency file line by line into records and answers lookups on them. ForFile
 * picks the reader by the first bytes, Parse runs it and turns exceptions into a status, and both
 * forms end in Store, which fills the two maps and drops the cached cycles. Analyze and Cycles
 * work on those maps, so they belong after reading. Lookups by short name go through the full
 * name, so both kinds of lookup end in the same record map.
 */
#include "shell/assetbundles/AssetBundleDataReader.h"

#include <cctype>
#include <cstring>
#include <iterator>

#include "shell/assetbundles/AssetBundleDataBinaryReader.h"

namespace Quenrix::ABSystem {

namespace {

// The text form, read the way a line reader of UTF-8 text reads it: a line ends at LF, CR
// or CR LF; the end of the bytes gives no more lines.
class TextCursor {
 public:
  explicit TextCursor(std::span<const std::uint8_t> bytes) : b_(bytes) {}

  // Steps over one character: a UTF-8 sequence, or a single byte that begins none.
  bool skipChar() {
    if (pos_ >= b_.size()) return false;
    const std::uint8_t c = b_[pos_];
    // The lead byte tells the length: 0xE4 >> 4 is 0xE, so three bytes. A sequence cut off by the
    // end, or with a wrong continuation byte, counts as a single byte, so the position never
    // passes the end.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (pos_ + len > b_.size()) len = 1;
    for (std::size_t i = 1; i < len; ++i)
      if ((b_[pos_ + i] & 0xC0) != 0x80) len = 1;
    pos_ += len;
    return true;
  }

  std::optional<std::string> readLine() {
    if (pos_ >= b_.size()) return std::nullopt;
    std::size_t end = pos_;
    while (end < b_.size() && b_[end] != '\n' && b_[end] != '\r') ++end;
    std::string line(reinterpret_cast<const char*>(b_.data()) + pos_, end - pos_);
    // CR LF is taken as one line end; otherwise its LF would show up as an extra empty line.
    if (end < b_.size() && b_[end] == '\r' && end + 1 < b_.size() && b_[end + 1] == '\n')
      pos_ = end + 2;
    else
      pos_ = end < b_.size() ? end + 1 : end;
    return line;
  }

  std::size_t remaining() const { return b_.size() - pos_; }
  std::size_t position() const { return pos_; }

 private:
  std::span<const std::uint8_t> b_;
  std::size_t pos_ = 0;
};

// A decimal 32-bit integer with optional blanks around it and an optional sign; an absent
// line counts as 0.
std::int32_t toInt32(const std::optional<std::string>& line, const char* what, std::size_t record) {
  if (!line) return 0;
  const std::string& s = *line;
  std::size_t i = 0, end = s.size();
  while (i < end && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  while (end > i && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
  bool negative = false;
  if (i < end && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // Reached by an empty or blank line and by a lone sign; only an absent line counts as 0.
  if (i == end) throw DependencyFileError("dependency file: record " + std::to_string(record) + ": the " + what + " is not a number");
  std::int64_t value = 0;
  for (; i < end; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i])))
      throw DependencyFileError("dependency file: record " + std::to_string(record) + ": the " + what + " is not a number");
    value = value * 10 + (s[i] - '0');
    // Checked after every digit, so the 64-bit value cannot overflow however long the line is. The
    // bound admits 2147483648 because "-2147483648" is valid; the check after the sign refuses it
    // when positive.
    if (value > std::int64_t(INT32_MAX) + 1)
      throw DependencyFileError("dependency file: record " + std::to_string(record) + ": the " + what + " is out of range");
  }
  if (negative) value = -value;
  if (value > INT32_MAX)
    throw DependencyFileError("dependency file: record " + std::to_string(record) + ": the " + what + " is out of range");
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::vector<std::uint8_t> AssetBundleDataReader::ReadAll(std::istream& fs) {
  std::vector<std::uint8_t> bytes;
  // Measuring the stream only serves to reserve memory. A stream that cannot seek skips it, and
  // clear() below removes the failure flags this may have left, which would otherwise stop the
  // read loop.
  const auto start = fs.tellg();
  if (start != std::streampos(-1) && fs.seekg(0, std::ios::end)) {
    const auto end = fs.tellg();
    fs.seekg(start);
    if (end != std::streampos(-1) && end >= start) bytes.reserve(static_cast<std::size_t>(end - start));
  }
  fs.clear();
  char buffer[64 * 1024];
  while (fs) {
    fs.read(buffer, sizeof buffer);
    // The last, short read sets the end and fail flags but still delivers bytes, so the count
    // decides and not the stream's state.
    const auto n = fs.gcount();
    if (n <= 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  if (fs.bad()) throw DependencyFileError("dependency file: the stream cannot be read");
  return bytes;
}

void AssetBundleDataReader::Read(std::istream& fs) { ReadBytes(ReadAll(fs)); }

void AssetBundleDataReader::Store(std::shared_ptr<AssetBundleData> record) {
  // Cycles found earlier no longer match the records, so the next call to Cycles() computes them
  // again.
  cycles_.reset();
  // The first record keeps a short name, while in infoMap the last record of a full name wins.
  // With "s" naming "a" and then "b", both full names are found, but "s" leads to "a".
  shortName2FullName.try_emplace(record->shortName, record->fullName);
  // A copy, because moving the record's own string into the map would leave its fullName empty.
  auto key = record->fullName;
  infoMap[std::move(key)] = std::move(record);
}

void AssetBundleDataReader::ReadBytes(std::span<const std::uint8_t> bytes) {
  TextCursor in(bytes);
  if (bytes.size() < 4 || std::memcmp(bytes.data(), "ABDT", 4) != 0) return;
  // The header is taken as six characters, so a header line must end with CR LF.
  for (int i = 0; i < 6; ++i) in.skipChar();
  // A record takes about a hundred bytes: room for all of them, without rehashing on the way.
  infoMap.reserve(infoMap.size() + bytes.size() / 96);
  shortName2FullName.reserve(shortName2FullName.size() + bytes.size() / 96);

  for (std::size_t n = 0;; ++n) {
    auto debugName = in.readLine();
    // The end of the bytes or an empty debug name ends the reading without an error; whatever
    // follows is ignored.
    if (!debugName || debugName->empty()) break;
    auto fullName = in.readLine();
    auto shortName = in.readLine();
    auto hash = in.readLine();
    auto type = toInt32(in.readLine(), "export type", n);
    auto count = toInt32(in.readLine(), "dependency count", n);
    if (count < 0) throw DependencyFileError("dependency file: record " + std::to_string(n) + ": negative dependency count");
    // Every dependency takes a line: a count beyond the bytes left is damage, not data.
    if (static_cast<std::size_t>(count) > in.remaining())
      throw DependencyFileError("dependency file: record " + std::to_string(n) + ": " + std::to_string(count) +
                                " dependencies do not fit in the rest of the file");
    // A file cut off after the full name gets this far because absent numbers read as 0. An absent
    // hash is tolerated, an absent short name is not.
    if (!shortName)
      throw DependencyFileError("dependency file: record " + std::to_string(n) + ": the short name is missing");
    auto record = std::make_shared<AssetBundleData>();
    record->debugName = std::move(*debugName);
    record->shortName = std::move(*shortName);
    record->hash = hash.value_or(std::string());
    record->compositeType = static_cast<AssetBundleExportType>(type);
    record->dependencies.reserve(static_cast<std::size_t>(count));
    // The count was checked against bytes, not lines, so lines can still run out: count 3 with
    // "a", LF, "b" left gives "a", "b" and an empty name.
    for (std::int32_t i = 0; i < count; ++i) record->dependencies.push_back(in.readLine().value_or(std::string()));
    // Left unread, an empty separator would be taken for the next debug name and end the loop.
    in.readLine();  // the separator line, whatever it holds
    if (!fullName)
      throw DependencyFileError("dependency file: record " + std::to_string(n) + ": the full name is missing");
    record->fullName = std::move(*fullName);
    Store(std::move(record));
  }
}

std::shared_ptr<AssetBundleData> AssetBundleDataReader::GetAssetBundleInfo(const std::string& fullName) const {
  auto it = infoMap.find(fullName);
  return it == infoMap.end() ? nullptr : it->second;
}

std::optional<std::string> AssetBundleDataReader::GetFullName(const std::string& shortName) const {
  auto it = shortName2FullName.find(shortName);
  if (it == shortName2FullName.end()) return std::nullopt;
  return it->second;
}

std::shared_ptr<AssetBundleData> AssetBundleDataReader::GetAssetBundleInfoByShortName(const std::string& shortName) const {
  auto fullName = GetFullName(shortName);
  return fullName ? GetAssetBundleInfo(*fullName) : nullptr;
}

void AssetBundleDataReader::Analyze() {
  for (auto& [name, record] : infoMap) Analyze(*record);
}

void AssetBundleDataReader::Analyze(AssetBundleData& record) {
  // A work list instead of recursion: a long chain of dependencies must not exhaust the stack.
  std::vector<AssetBundleData*> pending{&record};
  while (!pending.empty()) {
    AssetBundleData* r = pending.back();
    pending.pop_back();
    if (r->isAnalyzed) continue;
    // Marked before its dependencies are looked at, so records that need each other do not go
    // round forever. A record queued twice is skipped the second time.
    r->isAnalyzed = true;
    r->dependList.assign(r->dependencies.size(), {});
    for (std::size_t i = 0; i < r->dependencies.size(); ++i) {
      auto found = GetAssetBundleInfo(r->dependencies[i]);
      // A name without a record leaves an empty slot, which keeps dependList and dependencies
      // matching index by index.
      r->dependList[i] = found;
      // The raw pointers stay valid because infoMap owns these records and does not change during
      // the loop.
      if (found && !found->isAnalyzed) pending.push_back(found.get());
    }
  }
}

const DependencyCycles& AssetBundleDataReader::Cycles() const {
  // The result is kept until the next Store, which destroys it, so a returned reference must not
  // be held across further reading.
  if (!cycles_) cycles_.emplace(infoMap);
  return *cycles_;
}

std::unique_ptr<AssetBundleDataReader> AssetBundleDataReader::ForFile(std::span<const std::uint8_t> bytes) {
  if (bytes.size() <= 4 || bytes[0] != 'A' || bytes[1] != 'B' || bytes[2] != 'D') return nullptr;
  if (bytes[3] == 'T') return std::make_unique<AssetBundleDataReader>();
  return std::make_unique<AssetBundleDataBinaryReader>();
}

ParsedDependencies AssetBundleDataReader::Parse(std::span<const std::uint8_t> bytes) {
  ParsedDependencies parsed;
  parsed.reader = ForFile(bytes);
  if (!parsed.reader) {
    parsed.status = engine::Failure(bytes.size() <= 4
                                        ? "dependency file: too short (" + std::to_string(bytes.size()) + " bytes)"
                                        : "dependency file: does not start with \"ABD\"");
    return parsed;
  }
  try {
    parsed.reader->ReadBytes(bytes);
  } catch (const std::exception& e) {
    // The reader stays in the result together with the records stored before the failure.
    parsed.status = engine::Failure(e.what());
  }
  return parsed;
}

}  // namespace Quenrix::ABSystem
