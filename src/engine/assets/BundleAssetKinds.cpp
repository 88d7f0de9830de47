/*
 * Maps each asset kind to the function that turns its bytes into an engine object, through one
 * process-wide table indexed by the kind's number. The table starts with decoders for four kinds,
 * and install() fills or replaces a slot that find() later reads. No lock guards those slots, so
 * installing must not overlap with lookups. Decoders report bad content as a Failure carrying the
 * reason.
 */
#include "engine/assets/BundleAssetKinds.h"

#include <stb_image.h>

#include <array>
#include <climits>
#include <optional>

#include "engine/assets/Shader.h"
#include "engine/assets/TemplateAsset.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/core/Json.h"

namespace engine {

namespace {

Result<std::shared_ptr<Object>> decodeTexture(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  // The header first: a damaged file must not make the decoder reserve gigabytes.
  int w = 0, h = 0, channels = 0;
  // The decoder takes its length as an int, so the size is tested first; the short circuit keeps
  // the narrowing cast from running on a larger value.
  if (bytes.size() > static_cast<std::size_t>(INT_MAX) ||
      !stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels))
    return Failure("texture " + name + ": not a PNG or JPEG image");
  // Both limits are needed: 16384x16384 passes the side test but has 268435456 pixels, over the
  // 67108864 allowed, while 8192x8192 meets that figure exactly and is accepted.
  if (w <= 0 || h <= 0 || w > BundleAssetKinds::MaxTextureSide || h > BundleAssetKinds::MaxTextureSide ||
      std::int64_t(w) * h > BundleAssetKinds::MaxTexturePixels)
    return Failure("texture " + name + ": " + std::to_string(w) + "x" + std::to_string(h) + " pixels is beyond the limit");
  auto texture = Texture::decode(bytes, name);
  if (!texture) return Failure(texture.error());
  return std::shared_ptr<Object>(std::move(*texture));
}

// Takes the buffer by rvalue and moves it into the asset; the other decoders here only read the
// bytes.
Result<std::shared_ptr<Object>> decodeText(std::vector<std::uint8_t>&& bytes, const std::string& name) {
  return std::shared_ptr<Object>(std::make_shared<TextAsset>(name, std::move(bytes)));
}

Result<std::shared_ptr<Object>> decodeTemplate(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  // The view reads the asset's bytes in place, without a copy, so it is valid only while the
  // caller's buffer lives.
  auto doc = parseJsonObject(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                             "template " + name);
  if (!doc) return Failure(doc.error());
  return std::shared_ptr<Object>(std::make_shared<TemplateAsset>(name, std::move(*doc)));
}

Result<std::shared_ptr<Object>> decodeShader(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  return std::shared_ptr<Object>(std::make_shared<Shader>(name, std::string(bytes.begin(), bytes.end())));
}

using Table = std::array<std::optional<BundleAssetDecoder>, 6>;

// Built on first use, so install() works even when called before this file's other statics would
// be ready. The six slots match the six enumerators; Audio and Video start empty.
Table& table() {
  static Table t = [] {
    Table init;
    init[static_cast<int>(BundleAssetKind::Texture)] = BundleAssetDecoder{"Texture", decodeTexture};
    init[static_cast<int>(BundleAssetKind::Text)] = BundleAssetDecoder{"TextAsset", decodeText};
    init[static_cast<int>(BundleAssetKind::Template)] = BundleAssetDecoder{"TemplateAsset", decodeTemplate};
    init[static_cast<int>(BundleAssetKind::Shader)] = BundleAssetDecoder{"Shader", decodeShader};
    return init;
  }();
  return t;
}

}  // namespace

void BundleAssetKinds::install(BundleAssetKind kind, BundleAssetDecoder decoder) {
  table()[static_cast<int>(kind)] = std::move(decoder);
}

// The pointer leads into the table itself, so installing the same kind again changes the decoder
// it refers to. An empty slot gives null, which callers must test.
const BundleAssetDecoder* BundleAssetKinds::find(BundleAssetKind kind) {
  auto& slot = table()[static_cast<int>(kind)];
  return slot ? &*slot : nullptr;
}

}  // namespace engine
