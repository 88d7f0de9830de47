// The video player for scripts, with its render modes.

#include <memory>
#include <string>

#include "engine/assets/Camera.h"
#include "engine/core/RecordFields.h"
#include "engine/lua/ComponentKinds.h"
#include "engine/lua/Publish.h"
#include "engine/media/AudioSource.h"
#include "engine/media/VideoPlayer.h"

namespace engine {

// Publishes the render modes and the player, whose renderMode property reads and writes them. The
// lambdas only forward, so limits on values are applied in VideoPlayer and hold for C++ callers
// too.
void publishVideoPlayer(lua::Publisher& lua) {
  // Static storage keeps the table alive after this function returns. Both modes are listed; a
  // mode added to the enum needs a row here to get a name in scripts.
  static constexpr EnumValue<VideoPlayer::RenderMode> modes[] = {
      {"RenderTexture", VideoPlayer::RenderMode::RenderTexture, "into the player's target texture"},
      {"CameraFarPlane", VideoPlayer::RenderMode::CameraFarPlane, "on the target camera's far plane, behind the scene"},
  };
  lua.publishEnum<VideoPlayer::RenderMode>("VideoRenderMode", modes, "Where a video player draws.");
  lua::addComponentKind<VideoPlayer>();
  // What a script writes may differ from what it reads back: a playbackSpeed of -2 is stored as 0.
  // Setting renderMode only records the mode and leaves targetTexture and targetCamera alone, so
  // the three can be set in any order. The player shares ownership of its clip and texture through
  // shared_ptr, while the camera and audio source come in as plain pointers and are held in Handle
  // fields. isPlaying, length and loopPointCount have no setter; playing is controlled through
  // Play, Pause and Stop.
  lua.publish<VideoPlayer>("VideoPlayer", "Plays a video clip (or a file by URL) into a texture or behind a camera's scene.")
      .base<Component>()
      .property("clip", [](const VideoPlayer& p) { return p.clip(); },
                [](VideoPlayer& p, std::shared_ptr<VideoClip> c) { p.setClip(std::move(c)); },
                "The clip; setting it goes back to 0 and stops.")
      .property("url", [](const VideoPlayer& p) { return p.url(); }, [](VideoPlayer& p, const std::string& u) { p.setUrl(u); },
                "A video file to play instead of a clip (its length is unknown).")
      .method("Play", [](VideoPlayer& p) { p.play(); }, "Plays (nothing without a clip or URL).")
      .method("Pause", [](VideoPlayer& p) { p.pause(); }, "Pauses where it is.")
      .method("Stop", [](VideoPlayer& p) { p.stop(); }, "Stops and goes back to 0.")
      .property("isPlaying", [](const VideoPlayer& p) { return p.isPlaying(); }, "Whether it plays.")
      .property("isLooping", [](const VideoPlayer& p) { return p.isLooping(); }, [](VideoPlayer& p, bool l) { p.setLooping(l); },
                "Whether it starts over at its end.")
      .property("playOnAwake", [](const VideoPlayer& p) { return p.playOnAwake(); },
                [](VideoPlayer& p, bool a) { p.setPlayOnAwake(a); }, "Whether it plays on its first frame.")
      .property("playbackSpeed", [](const VideoPlayer& p) { return p.playbackSpeed(); },
                [](VideoPlayer& p, float s) { p.setPlaybackSpeed(s); }, "1 normal speed (never below 0).")
      .property("time", [](const VideoPlayer& p) { return p.time(); }, [](VideoPlayer& p, double t) { p.setTime(t); },
                "Position in seconds (clamped to 0..length).")
      .property("length", [](const VideoPlayer& p) { return p.length(); }, "The clip's length (0 without a clip).")
      .property("renderMode", [](const VideoPlayer& p) { return p.renderMode(); },
                [](VideoPlayer& p, VideoPlayer::RenderMode m) { p.setRenderMode(m); }, "Where it draws (VideoRenderMode).")
      .property("targetTexture", [](const VideoPlayer& p) { return p.targetTexture(); },
                [](VideoPlayer& p, std::shared_ptr<RenderTexture> t) { p.setTargetTexture(std::move(t)); },
                "The texture it draws into (RenderTexture mode).")
      .property("targetCamera", [](const VideoPlayer& p) { return p.targetCamera(); },
                [](VideoPlayer& p, Camera* c) { p.setTargetCamera(c); }, "The camera it draws behind (CameraFarPlane mode).")
      .property("targetAudioSource", [](const VideoPlayer& p) { return p.targetAudioSource(); },
                [](VideoPlayer& p, AudioSource* s) { p.setTargetAudioSource(s); }, "Where its sound goes, or nil.")
      .property("volume", [](const VideoPlayer& p) { return p.volume(); }, [](VideoPlayer& p, float v) { p.setVolume(v); },
                "The sound's loudness 0..1.")
      .method("AddLoopPointReached",
              [](VideoPlayer& p, std::function<void()> handler) {
                // Script handlers take no arguments, so this wrapper drops the player reference
                // that C++ handlers receive; a script function that needs the player must capture
                // it. Moving the handler into the lambda makes the registration own it. Scripts
                // should keep the returned id, because clearLoopPointReached is not published and
                // removal by id is the way offered here.
                return p.addLoopPointReached([handler = std::move(handler)](VideoPlayer&) { handler(); });
              },
              "Calls a function each time the end (the loop point) is reached; returns an id for the removal.",
              {"handler"})
      .method("RemoveLoopPointReached", [](VideoPlayer& p, VideoPlayer::HandlerId id) { p.removeLoopPointReached(id); },
              "Removes a handler by id.", {"id"})
      .property("loopPointCount", [](const VideoPlayer& p) { return p.loopPointCount(); }, "How often the end was reached.");
}

}  // namespace engine
