/*
 * Registers one decoder for audio and one for video bundle assets, each passing the bytes, the
 * name and the error string on to a clip parser and returning the clip as a plain Object.
 */
#include "engine/media/MediaBundleKinds.h"

#include <cstring>

#include "engine/assets/BundleAssetKinds.h"
#include "engine/media/AudioClip.h"
#include "engine/media/VideoClip.h"

namespace engine {

void installMediaBundleKinds() {
  BundleAssetKinds::install(BundleAssetKind::Audio,
                            {"AudioClip", [](const std::vector<std::uint8_t>& bytes, const std::string& name,
                                             std::string* error) -> std::shared_ptr<Object> {
                               // The first four bytes decide the format. The size test comes first
                               // so that memcmp stays inside the buffer; shorter data goes to the
                               // sidecar parser, which reports why it does not fit.
                               if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0)
                                 return AudioClip::fromWav(bytes, name, error);
                               return AudioClip::fromSidecar(bytes, name, error);
                             }});
  // Video has a single form, so there is no format to detect.
  BundleAssetKinds::install(BundleAssetKind::Video,
                            {"VideoClip", [](const std::vector<std::uint8_t>& bytes, const std::string& name,
                                             std::string* error) -> std::shared_ptr<Object> {
                               return VideoClip::fromSidecar(bytes, name, error);
                             }});
}

}  // namespace engine
