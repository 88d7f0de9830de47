#pragma once
// Plays a video clip of the built-in resources ("Video/<name>") into a UI loader, through
// the video player and audio source of the object `_video`. The boot screen's looping
// background video goes through here.

#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeName.h"
#include "engine/assets/Camera.h"  // VideoPlayer.h needs the complete type
#include "engine/media/AudioSource.h"
#include "engine/media/VideoPlayer.h"
#include "engine/ui/Loader.h"
#include "shell/core/Singleton.h"

namespace shell {

class VideoManager : public Singleton<VideoManager> {
  ENGINE_TYPE_NAME("VideoManager")

 public:
  // The object that carries the video player and its audio source. Set it before the
  // component is created; when none is set, one is made ("VideoPlayer").
  engine::Handle<engine::SceneObject> _video;
  engine::Handle<engine::VideoPlayer> _videoPlayer;
  std::function<void()> _onVideoComplete;
  std::function<void()> _fail;
  engine::Handle<engine::AudioSource> _videoAudioSource;
  std::string _videoName;

  // Plays "Video/" + name (".mp4" removed) into `loader` at `volume` (0..100); onComplete
  // (may be empty) runs once, when the clip first reaches its end or loop point.
  void PlayVideo(const std::string& name, engine::ui::Loader* loader, std::function<void()> onComplete, bool loop,
                 int volume);
  // Releases the clip when `videoName` is the one last started.
  void ClearVideo(const std::string& videoName);
  void OnVideoComplete(std::function<void()> onComplete) { _onVideoComplete = std::move(onComplete); }
  void Fail(std::function<void()> fail) { _fail = std::move(fail); }
  // An emulator sign on devices; the desktop is never one.
  bool IsSimulator() const { return false; }
  void SetUpdateMode() {}
  void ClearMedia() {}

 protected:
  void onCreate() override;

 private:
  void OnLoopPointReached();

  engine::VideoPlayer::HandlerId loopHandler_ = 0;
};

}  // namespace shell
