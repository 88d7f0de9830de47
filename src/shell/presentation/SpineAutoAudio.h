#pragma once
// Plays the sound named by each event of the skeletal animation on its object: the clip
// "sound/<event name>" of the built-in resources, once, on the object's audio source.

#include <map>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeName.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/media/SkeletalAnimation.h"

namespace shell {

class SpineAutoAudio : public engine::Component {
  ENGINE_TYPE_NAME("SpineAutoAudio")

 public:
  std::map<std::string, std::shared_ptr<engine::AudioClip>> audioCache;
  engine::Handle<engine::SkeletalAnimation> skeletonAnim;
  engine::Handle<engine::AudioSource> audioSource;

  // Plays the clip of that name once; a missing clip is logged every time it is asked for.
  void PlayAutoAudio(const std::string& audioName);
  void OnSpineAudioEvent(const engine::AnimationTrackEntry& trackEntry, const engine::AnimationEvent& spineEvent);

 protected:
  void onCreate() override;
  void onDestroy() override;

 private:
  engine::SkeletalAnimation::HandlerId handler_ = 0;
};

}  // namespace shell
