// Audio sources and the sound manager for scripts.

#include <memory>
#include <optional>

#include "engine/lua/ComponentKinds.h"
#include "engine/lua/Publish.h"
#include "engine/media/AudioSource.h"
#include "engine/media/SoundManager.h"

namespace engine {

// Forwards script calls to AudioSource and to the static SoundManager functions, keeping no state
// here.
void publishAudio(lua::Publisher& lua) {
  lua::addComponentKind<AudioSource>();
  // Setting clip only swaps the pointer: it neither stops playback nor resets time, so a script
  // that wants the new clip from its start calls Play afterwards. isPlaying and time have no
  // setter.
  lua.publish<AudioSource>("AudioSource", "Plays audio clips at its scene object.")
      .base<Component>()
      .property("clip", [](const AudioSource& s) { return s.clip(); },
                [](AudioSource& s, std::shared_ptr<AudioClip> c) { s.setClip(std::move(c)); }, "The clip Play plays, or nil.")
      .property("volume", [](const AudioSource& s) { return s.volume(); }, [](AudioSource& s, float v) { s.setVolume(v); },
                "Loudness 0..1 (clamped).")
      .property("pitch", [](const AudioSource& s) { return s.pitch(); }, [](AudioSource& s, float p) { s.setPitch(p); },
                "Playback speed, which also raises or lowers the sound (1 normal).")
      .property("loop", [](const AudioSource& s) { return s.loop(); }, [](AudioSource& s, bool l) { s.setLoop(l); },
                "Whether the clip starts over at its end.")
      .method("Play", [](AudioSource& s) { s.play(); }, "Plays the clip from its start.")
      .method("Stop", [](AudioSource& s) { s.stop(); }, "Stops the clip.")
      .property("isPlaying", [](const AudioSource& s) { return s.isPlaying(); }, "Whether the clip plays.")
      .property("time", [](const AudioSource& s) { return s.time(); }, "Seconds into the clip.")
      .method("PlayOneShot",
              [](AudioSource& s, std::shared_ptr<AudioClip> c, std::optional<float> scale) {
                // The scale is optional so that a script may leave it out; 1.0 matches the default
                // argument in C++ and leaves the volume unscaled.
                s.playOneShot(std::move(c), scale.value_or(1.0f));
              },
              "PlayOneShot(clip, volumeScale): plays a clip once alongside the rest; volumeScale 1 when left out.",
              {"clip", "volumeScale?"});
  // The first Initialize under an engine returns true and a second returns false, so false means
  // already done, not failed. The flag belongs to the engine, so a new engine starts
  // uninitialised. isInitialized also answers false when there is no current engine.
  lua.publish<SoundManager>("SoundManager", "The audio system's start-up.")
      .staticMethod("Initialize", [] { return SoundManager::initialize(); },
                    "Initialises it once per engine; true when this call did.")
      .staticProperty("isInitialized", [] { return SoundManager::isInitialized(); }, "Whether it has been initialised.");
}

}  // namespace engine
