// Sounds and videos as assets for scripts, and their loading from the built-in resources.

#include <memory>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/lua/Publish.h"
#include "engine/media/AudioClip.h"
#include "engine/media/VideoClip.h"

namespace engine {

// Clips have getters only, so scripts cannot change them.
void publishClips(lua::Publisher& lua) {
  // A clip read from a sidecar reports 0 for channels and frequency, because fromSidecar leaves
  // both at the constructor's defaults.
  lua.publish<AudioClip>("AudioClip", "A sound: its length, channels and sample rate.")
      .base<Object>()
      .property("length", [](const AudioClip& c) { return c.length(); }, "Seconds.")
      .property("channels", [](const AudioClip& c) { return c.channels(); }, "Channels (0 when unknown).")
      .property("frequency", [](const AudioClip& c) { return c.frequency(); }, "Samples per second (0 when unknown).");
  lua.publish<VideoClip>("VideoClip", "A video: its length and picture size.")
      .base<Object>()
      .property("length", [](const VideoClip& c) { return c.length(); }, "Seconds.")
      .property("width", [](const VideoClip& c) { return c.width(); }, "Picture width in pixels.")
      .property("height", [](const VideoClip& c) { return c.height(); }, "Picture height in pixels.");
  // The loaders are added to Resources rather than to the clip types. Paths go in without an
  // extension, since loadResource appends its own: "sfx/hit" looks for "sfx/hit.wav", then
  // "sfx/hit.audio.json". An invalid file gives the script the same null result as a missing one;
  // only the log tells them apart.
  lua.extend<Resources>()
      .staticMethod("LoadAudioClip", [](const std::string& p) { return lua::Owned<AudioClip>{AudioClip::loadResource(p)}; },
                    "A sound (\".wav\" or its \".audio.json\" sidecar), or nil.", {"path"})
      .staticMethod("LoadVideoClip", [](const std::string& p) { return lua::Owned<VideoClip>{VideoClip::loadResource(p)}; },
                    "A video (its \".video.json\" sidecar), or nil.", {"path"});
}

}  // namespace engine
