/*
 * Serialises records into the layouts the two readers parse. The text form is lines in a fixed
 * order, so each field is checked for line breaks before its record is appended. The binary form
 * takes two passes, since the string table precedes the records that index it: the first collects
 * names, the second writes.
 */
#include "shell/assetbundles/AssetBundleDataWriter.h"

#include <unordered_map>

#include "engine/core/Errors.h"

namespace Quenrix::ABSystem {

namespace {

void checkLine(const std::string& field, const AssetBundleData& record) {
  // A break inside a field would read back as two lines and shift all that follow.
  if (field.find_first_of("\r\n") != std::string::npos)
    throw engine::ArgumentError("dependency file: a field of record \"" + record.fullName + "\" has a line break");
}

void put32(std::vector<std::uint8_t>& out, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  // Lowest byte first, matching the reader's int32: 300 becomes 2C 01 00 00, and -1 becomes four
  // FF bytes.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void putString(std::vector<std::uint8_t>& out, const std::string& s) {
  std::uint64_t n = s.size();
  // Runs at least once, so an empty string still writes its length byte 0. For 300 it writes AC,
  // then 02.
  do {
    std::uint8_t byte = n & 0x7F;
    n >>= 7;
    if (n) byte |= 0x80;
    out.push_back(byte);
  } while (n);
  out.insert(out.end(), s.begin(), s.end());
}

}  // namespace

std::string AssetBundleDataWriter::WriteText(const std::vector<AssetBundleData>& records) {
  // The CR LF matters: the reader skips exactly six characters of header.
  std::string out = "ABDT\r\n";
  for (const auto& r : records) {
    if (r.debugName.empty())
      throw engine::ArgumentError("dependency file: record \"" + r.fullName + "\" has no debug name");
    for (const auto* field : {&r.debugName, &r.fullName, &r.shortName, &r.hash}) checkLine(*field, r);
    for (const auto& d : r.dependencies) checkLine(d, r);
    out += r.debugName + "\n" + r.fullName + "\n" + r.shortName + "\n" + r.hash + "\n";
    out += std::to_string(static_cast<std::int32_t>(r.compositeType)) + "\n";
    out += std::to_string(r.dependencies.size()) + "\n";
    for (const auto& d : r.dependencies) out += d + "\n";
    out += "<------------->\n";
  }
  return out;
}

std::vector<std::uint8_t> AssetBundleDataWriter::WriteBinary(const std::vector<AssetBundleData>& records) {
  std::vector<std::string> table;
  std::unordered_map<std::string, std::int32_t> indexOf;
  auto intern = [&](const std::string& s) {
    // The index is the table size before the push, and a known name keeps its first index. If a
    // and b both need c, the table is a, c, b, and both dependencies are written as 1.
    auto [it, added] = indexOf.try_emplace(s, static_cast<std::int32_t>(table.size()));
    if (added) table.push_back(s);
    return it->second;
  };
  for (const auto& r : records) {
    intern(r.fullName);
    for (const auto& d : r.dependencies) intern(d);
  }
  std::vector<std::uint8_t> out = {'A', 'B', 'D', 'B'};
  put32(out, static_cast<std::int32_t>(table.size()));
  for (const auto& s : table) putString(out, s);
  for (const auto& r : records) {
    putString(out, r.debugName);
    // at() cannot fail here, because the first pass interned every full name and dependency of the
    // same records.
    put32(out, indexOf.at(r.fullName));
    putString(out, r.shortName);
    putString(out, r.hash);
    put32(out, static_cast<std::int32_t>(r.compositeType));
    put32(out, static_cast<std::int32_t>(r.dependencies.size()));
    for (const auto& d : r.dependencies) put32(out, indexOf.at(d));
  }
  return out;
}

}  // namespace Quenrix::ABSystem
