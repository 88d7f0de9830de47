/*
 * Plays one clip at a time through a single player component, into a render texture that a UI
 * loader shows. Creation finds or makes the player and its audio source, each play call sets up
 * that same player again, and its loop-point event fires the stored completion callback. That
 * callback and the last started name are shared state, overwritten by the next play.
 */
#include "shell/presentation/VideoManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/media/VideoClip.h"
#include "engine/ui/Root.h"

namespace shell {

void VideoManager::onCreate() {
  Singleton<VideoManager>::onCreate();
  if (sceneObject() == nullptr) return;
  if (Instantiated() && Instance() != this) return;  // a duplicate, destroyed by the singleton rule
  engine::SceneObject* video = _video.get();
  if (!video) {
    video = engine::SceneObject::create("VideoPlayer");
    _video = video;
  }
  auto* player = video->getComponent<engine::VideoPlayer>();
  if (!player) player = video->addComponent<engine::VideoPlayer>();
  auto* audio = video->getComponent<engine::AudioSource>();
  if (!audio) audio = video->addComponent<engine::AudioSource>();
  player->setTargetAudioSource(audio);
  _videoPlayer = player;
  _videoAudioSource = audio;
  if (video->parent() == nullptr) video->keepAcrossLoads();
}

void VideoManager::PlayVideo(const std::string& name, engine::ui::Loader* loader, std::function<void()> onComplete,
                             bool loop, int volume) {
  if (loader) loader->setVisible(true);
  engine::logInfo("playVideo------------ " + name);
  _videoName = name;

  engine::VideoPlayer* player = _videoPlayer.get();
  if (!player) {
    engine::logWarning("[VideoManager] no video player; \"" + name + "\" is not shown");
    return;
  }
  std::string clipName = name;
  // Searches from the start after each erase, so a ".mp4" formed by the erase goes too:
  // "a.m.mp4p4" becomes "a.mp4", then "a".
  for (auto at = clipName.find(".mp4"); at != std::string::npos; at = clipName.find(".mp4"))
    clipName.erase(at, 4);
  player->setClip(engine::VideoClip::loadResource("Video/" + clipName));
  player->setTime(0);
  player->setLooping(loop);

  _onVideoComplete = std::move(onComplete);
  // One handler at a time: the one of an earlier call is replaced, not stacked.
  if (loopHandler_) player->removeLoopPointReached(loopHandler_);
  // The handler holds a handle instead of `this`, so an event arriving after this component is
  // gone does nothing.
  engine::Handle<VideoManager> self(this);
  loopHandler_ = player->addLoopPointReached([self](engine::VideoPlayer&) {
    if (auto* me = self.get()) me->OnLoopPointReached();
  });

  player->setPlaybackSpeed(static_cast<float>(engine::time().timeScale));
  player->play();
  // Percent becomes a fraction, 50 giving 0.5; the cast comes first because an integer division
  // would give 0.
  if (auto* audio = _videoAudioSource.get()) audio->setVolume(static_cast<float>(volume) / 100.0f);
  player->setVolume(static_cast<float>(volume) / 100.0f);

  auto& root = engine::ui::Root::instance();
  const float width = root.width(), height = root.height();
  auto target = std::make_shared<engine::RenderTexture>(static_cast<int>(width), static_cast<int>(height), 1,
                                                        "Video/" + clipName);
  player->setTargetTexture(target);
  if (loader) {
    loader->setSize(width, height);
    loader->setTexture(std::static_pointer_cast<engine::Texture>(target));
  }
}

void VideoManager::OnLoopPointReached() {
  // Emptied before the call, so a callback that starts another video keeps the completion stored
  // by that new call.
  auto call = std::move(_onVideoComplete);
  _onVideoComplete = nullptr;
  if (call) call();
}

// Compares with the name exactly as PlayVideo got it: "intro" does not clear a video started as
// "intro.mp4". A pending completion is dropped uncalled.
void VideoManager::ClearVideo(const std::string& videoName) {
  if (videoName != _videoName) return;
  if (auto* player = _videoPlayer.get()) player->setClip(nullptr);
  _onVideoComplete = nullptr;
}

}  // namespace shell
