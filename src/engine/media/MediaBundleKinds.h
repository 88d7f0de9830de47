#pragma once
// Installs the decoders of the audio and video assets of bundle archives: an audio asset is
// a WAV file or the sidecar {"length": seconds}; a video asset is the sidecar {"length":
// seconds, "width": px, "height": px}, the same data the built-in resources carry.
// Idempotent; whoever reads bundles (the bundle manager) calls it once on the main thread.

namespace engine {

void installMediaBundleKinds();

}  // namespace engine
