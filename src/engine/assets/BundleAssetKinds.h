#pragma once
// How the assets of each kind in a bundle archive become engine objects. Textures, text,
// templates and shaders are known here; the media room adds audio and video clips
// (engine/media/MediaBundleKinds.h), since their types live there.
//
// Decoders are installed on the main thread before archives are read, and called on the
// main thread by BundleArchive::loadAsset.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/BundleIndex.h"
#include "engine/core/Result.h"

namespace engine {

class Object;

struct BundleAssetDecoder {
  // The type name of the objects it makes ("Texture", "AudioClip", ...).
  std::string typeName;
  // The object for an asset's bytes, or the reason it cannot be made. The bytes are the
  // decoder's: an object that keeps them (a text asset) takes them over rather than copying,
  // so a large asset is held once.
  std::function<Result<std::shared_ptr<Object>>(std::vector<std::uint8_t>&& bytes, const std::string& name)> decode;
};

class BundleAssetKinds {
 public:
  // Installs (or replaces) the decoder of a kind.
  static void install(BundleAssetKind kind, BundleAssetDecoder decoder);
  // The decoder of a kind, or null when none is installed.
  static const BundleAssetDecoder* find(BundleAssetKind kind);

  // Largest picture a texture asset may decode to; larger headers are damage.
  static constexpr int MaxTextureSide = 16384;
  static constexpr std::int64_t MaxTexturePixels = std::int64_t(1) << 26;
};

}  // namespace engine
