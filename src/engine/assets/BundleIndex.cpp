/*
 * Converts a bundle index between its JSON text and the BundleIndex structure. parse() checks the
 * header fields first, then walks the asset list in order, and returns at the first problem with a
 * message that says where it is. Size and count limits are tested before the work they bound.
 * Names and entries are gathered in two sets, so each can occur only once. write() produces the
 * same fields from the structure but applies none of these checks.
 */
#include "engine/assets/BundleIndex.h"

#include <unordered_set>

#include "engine/core/Json.h"
#include "engine/storage/ArchiveReader.h"

namespace engine {

namespace {

// The order must match the enum, since a kind's number is its position here: Shader is 3 and gives
// "shader". Both conversions below depend on it, and so does the text stored in archives.
constexpr const char* kKindNames[] = {"texture", "text", "template", "shader", "audio", "video"};

// A name callers pass around and logs print: bounded, no control characters.
Status checkName(const std::string& name, const char* what) {
  if (name.empty()) return Failure(std::string(what) + " is empty");
  // The limit counts bytes, not characters, so a name with multi-byte UTF-8 characters reaches
  // 1024 sooner.
  if (name.size() > BundleIndex::MaxNameBytes)
    return Failure(std::string(what) + " is longer than " + std::to_string(BundleIndex::MaxNameBytes) + " bytes");
  // The bytes are read as unsigned so that those of 0x80 and above, as in UTF-8 text, pass; as
  // negative signed values they would count as below 0x20.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return Failure(std::string(what) + " holds a control character");
  return Status::success();
}

}  // namespace

const char* bundleAssetKindName(BundleAssetKind kind) { return kKindNames[static_cast<int>(kind)]; }

// The match is exact and case-sensitive: "texture" gives Texture, while "Texture" gives nothing.
std::optional<BundleAssetKind> parseBundleAssetKind(std::string_view name) {
  for (int i = 0; i < static_cast<int>(std::size(kKindNames)); ++i)
    if (name == kKindNames[i]) return static_cast<BundleAssetKind>(i);
  return std::nullopt;
}

Result<BundleIndex> BundleIndex::parse(std::string_view text) {
  auto fail = [](const std::string& why) { return Failure("bundle index: " + why); };
  // Tested before parsing, so the JSON parser is never given more than 4194304 bytes.
  if (text.size() > MaxIndexBytes) return fail("larger than " + std::to_string(MaxIndexBytes) + " bytes");
  auto doc = parseJsonObject(text);
  if (!doc) return fail(doc.error());

  auto format = doc->find("format");
  if (format == doc->end() || !format->is_string() || format->get<std::string>() != Format)
    return fail("\"format\" is not \"bundle-archive\"");
  auto version = doc->find("version");
  // The value must be a JSON integer: 1 is accepted, but 1.0 and "1" are refused.
  if (version == doc->end() || !version->is_number_integer() || version->get<std::int64_t>() != Version)
    return fail("\"version\" is not " + std::to_string(Version));

  BundleIndex index;
  auto name = doc->find("name");
  if (name == doc->end() || !name->is_string()) return fail("\"name\" is missing or not text");
  index.bundleName = name->get<std::string>();
  if (auto named = checkName(index.bundleName, "the bundle name"); !named) return fail(named.error());

  auto assets = doc->find("assets");
  if (assets == doc->end() || !assets->is_array()) return fail("\"assets\" is missing or not a list");
  // Precedes the reserve below, so the count in the text cannot ask for room for more than 65536
  // entries.
  if (assets->size() > MaxAssets) return fail("more than " + std::to_string(MaxAssets) + " assets");

  std::unordered_set<std::string> names, entries;
  index.assets.reserve(assets->size());
  for (std::size_t i = 0; i < assets->size(); ++i) {
    const Json& item = (*assets)[i];
    // Positions in messages count from 0, so a problem in the third asset is reported as "asset
    // 2".
    const std::string at = "asset " + std::to_string(i);
    if (!item.is_object()) return fail(at + " is not an object");
    BundleIndexEntry entry;

    auto n = item.find("name");
    if (n == item.end() || !n->is_string()) return fail(at + ": \"name\" is missing or not text");
    entry.name = n->get<std::string>();
    if (auto named = checkName(entry.name, "its name"); !named) return fail(at + ": " + named.error());
    // insert() reports whether the name was new, which makes one call both the test and the
    // record. Names are compared byte for byte, so "Logo" and "logo" may stand side by side.
    if (!names.insert(entry.name).second) return fail(at + ": the name is used twice");

    auto k = item.find("kind");
    if (k == item.end() || !k->is_string()) return fail(at + ": \"kind\" is missing or not text");
    auto kind = parseBundleAssetKind(k->get<std::string>());
    if (!kind) return fail(at + ": unknown kind");
    entry.kind = *kind;

    auto e = item.find("entry");
    if (e == item.end() || !e->is_string()) return fail(at + ": \"entry\" is missing or not text");
    entry.entry = e->get<std::string>();
    if (auto named = checkName(entry.entry, "its entry"); !named) return fail(at + ": " + named.error());
    auto canonical = ArchiveReader::normalizeEntryName(entry.entry);
    if (!canonical) return fail(at + ": " + canonical.error());
    // Requiring the normalized spelling makes plain string comparison enough for the two tests
    // below: neither the index's own name nor a repeated entry can slip through under another
    // spelling.
    if (*canonical != entry.entry) return fail(at + ": the entry name is not in its plain form");
    if (entry.entry == EntryName) return fail(at + ": the entry is the index itself");
    if (!entries.insert(entry.entry).second) return fail(at + ": the entry is used twice");

    auto s = item.find("size");
    // Negative and fractional numbers fail this test, while 0 is a valid size for an empty asset.
    if (s == item.end() || !s->is_number_unsigned()) return fail(at + ": \"size\" is missing or not a byte count");
    entry.size = s->get<std::uint64_t>();
    // The limit itself is allowed: 268435456 bytes pass and one more is refused.
    if (entry.size > MaxAssetBytes) return fail(at + ": larger than " + std::to_string(MaxAssetBytes) + " bytes");

    index.assets.push_back(std::move(entry));
  }
  return index;
}

// The caller must keep the rules on names, entries and sizes, or parse() will refuse the text.
// Assets are written in vector order, which preserves the main asset's place at the front.
std::string BundleIndex::write() const {
  Json assetList = Json::array();
  for (const auto& a : assets)
    assetList.push_back({{"name", a.name}, {"kind", bundleAssetKindName(a.kind)}, {"entry", a.entry}, {"size", a.size}});
  Json doc = {{"format", Format}, {"version", Version}, {"name", bundleName}, {"assets", std::move(assetList)}};
  return doc.dump(1);
}

}  // namespace engine
