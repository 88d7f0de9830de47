/*
 * Turns the named events of a skeletal animation into sounds. Creation looks up the animation and
 * the audio source on the same scene object and registers a handler; each event then reaches the
 * playing method with its name, and destruction takes the handler off again. Clips that loaded are
 * kept by name, so a repeated event needs only a map lookup.
 */
#include "shell/presentation/SpineAutoAudio.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace shell {

void SpineAutoAudio::onCreate() {
  skeletonAnim = sceneObject()->getComponent<engine::SkeletalAnimation>();
  audioSource = sceneObject()->getComponent<engine::AudioSource>();
  // Without a skeletal animation nothing is registered and handler_ stays 0, which onDestroy reads
  // as nothing to remove.
  if (auto* anim = skeletonAnim.get()) {
    engine::Handle<SpineAutoAudio> self(this);
    // The handler captures a Handle rather than the bare pointer and checks it on each event, so
    // an event that arrives after this component is gone is dropped.
    handler_ = anim->addEventHandler([self](const engine::AnimationTrackEntry& entry, const engine::AnimationEvent& e) {
      if (auto* me = self.get()) me->OnSpineAudioEvent(entry, e);
    });
  }
}

void SpineAutoAudio::OnSpineAudioEvent(const engine::AnimationTrackEntry&, const engine::AnimationEvent& spineEvent) {
  PlayAutoAudio(spineEvent.definition.name);
}

void SpineAutoAudio::PlayAutoAudio(const std::string& audioName) {
  // An unnamed event is ignored without a warning; otherwise the path would be just the folder
  // "sound/".
  if (audioName.empty()) return;
  std::shared_ptr<engine::AudioClip> clip;
  if (auto it = audioCache.find(audioName); it != audioCache.end()) {
    clip = it->second;
  } else {
    // The name is appended as it stands: an event called "step" loads "sound/step".
    clip = engine::AudioClip::loadResource("sound/" + audioName);
    // Only a clip that loaded is stored, so a missing one is looked up, and warned about, again at
    // the next request.
    if (clip) audioCache[audioName] = clip;
  }
  if (!clip) {
    engine::logWarning("未找到音效：Resources/sound/" + audioName + "，请检查文件名/路径！");
    return;
  }
  // The source is checked at each play, after the clip has been cached, so a missing source costs
  // only this sound and a warning that names the object.
  if (auto* source = audioSource.get())
    source->playOneShot(clip);
  else
    engine::logWarning("[SpineAutoAudio] no audio source on " + sceneObject()->name() + " for " + audioName);
}

void SpineAutoAudio::onDestroy() {
  // The animation may be gone before this component, so both it and the id are checked before the
  // handler is removed.
  if (auto* anim = skeletonAnim.get(); anim && handler_) anim->removeEventHandler(handler_);
  // Back to the "nothing registered" value, so a second run would remove nothing.
  handler_ = 0;
}

}  // namespace shell
