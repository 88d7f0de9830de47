/*
 * Registers how the bytes of a bundle's audio and video assets become clip objects. Each decoder
 * hands the bytes to the clip class's own reader and returns the clip as an Object, or passes the
 * reason on without logging it.
 */
#include "engine/media/MediaBundleKinds.h"

#include <cstring>

#include "engine/assets/BundleAssetKinds.h"
#include "engine/media/AudioClip.h"
#include "engine/media/VideoClip.h"

namespace engine {

void installMediaBundleKinds() {
  BundleAssetKinds::install(BundleAssetKind::Audio,
                            {"AudioClip", [](const std::vector<std::uint8_t>& bytes,
                                             const std::string& name) -> Result<std::shared_ptr<Object>> {
                               // The content decides the format, as only bytes and a name arrive
                               // here. The size test keeps memcmp within short input. Bytes that
                               // start with RIFF but are not WAVE fail in fromWav and are not
                               // retried as JSON.
                               auto clip = bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0
                                               ? AudioClip::fromWav(bytes, name)
                                               : AudioClip::fromSidecar(bytes, name);
                               // The error is wrapped again because the two Result types differ.
                               if (!clip) return Failure(clip.error());
                               return std::shared_ptr<Object>(std::move(*clip));
                             }});
  BundleAssetKinds::install(BundleAssetKind::Video,
                            {"VideoClip", [](const std::vector<std::uint8_t>& bytes,
                                             const std::string& name) -> Result<std::shared_ptr<Object>> {
                               auto clip = VideoClip::fromSidecar(bytes, name);
                               if (!clip) return Failure(clip.error());
                               return std::shared_ptr<Object>(std::move(*clip));
                             }});
}

}  // namespace engine
