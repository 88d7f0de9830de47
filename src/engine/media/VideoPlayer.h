#pragma once
// Plays a video clip (or a file by URL) into a render texture or onto a camera's far plane.
// Headless: nothing is decoded; while playing, the position advances by game time times the
// playback speed in the per-frame step, and the loop-point event fires each time the end of
// the clip is reached (every pass when looping; a non-looping player then stops at 0).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Camera.h"
#include "engine/assets/RenderTexture.h"
#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/media/VideoClip.h"

namespace engine {

class AudioSource;
class Camera;

class VideoPlayer : public Component {
  ENGINE_TYPE_NAME("VideoPlayer")

 public:
  enum class RenderMode { RenderTexture, CameraFarPlane };
  using LoopPointHandler = std::function<void(VideoPlayer&)>;
  using HandlerId = std::uint64_t;

  const std::shared_ptr<VideoClip>& clip() const { return clip_; }
  // Replaces the clip; the position goes back to 0 and playing stops.
  void setClip(std::shared_ptr<VideoClip> clip);
  // A video file outside the resources; its length is unknown, so it never reaches its end.
  const std::string& url() const { return url_; }
  void setUrl(std::string url);

  void play();  // nothing without a clip or URL
  void pause();
  void stop();  // position back to 0
  bool isPlaying() const { return playing_; }

  bool isLooping() const { return looping_; }
  void setLooping(bool looping) { looping_ = looping; }
  bool playOnAwake() const { return playOnAwake_; }
  void setPlayOnAwake(bool play) { playOnAwake_ = play; }
  float playbackSpeed() const { return playbackSpeed_; }
  void setPlaybackSpeed(float speed) { playbackSpeed_ = speed < 0 ? 0 : speed; }

  // Position in seconds; setting it clamps to 0..length.
  double time() const { return time_; }
  void setTime(double seconds);
  double length() const;  // 0 without a clip

  RenderMode renderMode() const { return renderMode_; }
  void setRenderMode(RenderMode mode) { renderMode_ = mode; }
  const std::shared_ptr<RenderTexture>& targetTexture() const { return targetTexture_; }
  void setTargetTexture(std::shared_ptr<RenderTexture> texture) { targetTexture_ = std::move(texture); }
  Camera* targetCamera() const;
  void setTargetCamera(Camera* camera);

  // The sound of the clip goes to an audio source when one is set, at this volume (0..1).
  AudioSource* targetAudioSource() const;
  void setTargetAudioSource(AudioSource* source);
  float volume() const { return volume_; }
  void setVolume(float volume);

  // The end of the clip (its loop point when looping) was reached.
  HandlerId addLoopPointReached(LoopPointHandler handler);
  void removeLoopPointReached(HandlerId id);
  void clearLoopPointReached() { loopHandlers_.clear(); }
  int loopPointCount() const { return loopPointCount_; }

 protected:
  void onStart() override;
  void onUpdate() override;

 private:
  void fireLoopPoint();

  std::shared_ptr<VideoClip> clip_;
  std::string url_;
  bool playing_ = false;
  bool looping_ = false;
  bool playOnAwake_ = false;
  float playbackSpeed_ = 1.0f;
  double time_ = 0;
  RenderMode renderMode_ = RenderMode::RenderTexture;
  std::shared_ptr<RenderTexture> targetTexture_;
  Handle<Camera> targetCamera_;
  Handle<Object> audioSource_;
  float volume_ = 1.0f;
  std::vector<std::pair<HandlerId, LoopPointHandler>> loopHandlers_;
  HandlerId nextHandler_ = 1;
  int loopPointCount_ = 0;
};

}  // namespace engine
