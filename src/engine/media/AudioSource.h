#pragma once
// Plays audio clips at its scene object. Headless: nothing is heard; a played clip counts
// as playing until its length has passed in game time. One-shots overlap and are counted.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/media/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/TypeName.h"

namespace engine {

class AudioSource : public Component {
  ENGINE_TYPE_NAME("AudioSource")

 public:
  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  void setClip(std::shared_ptr<AudioClip> clip) { clip_ = std::move(clip); }

  float volume() const { return volume_; }
  void setVolume(float volume);  // clamped to 0..1
  // Playback speed, which also raises or lowers the sound: a clip at pitch 2 ends in half
  // its length. Kept within -3..3; at 0 or below the clip does not advance.
  float pitch() const { return pitch_; }
  void setPitch(float pitch);
  bool loop() const { return loop_; }
  void setLoop(bool loop) { loop_ = loop; }

  // Plays the clip from its start (nothing without a clip).
  void play();
  void stop();
  bool isPlaying() const { return playing_; }
  double time() const { return time_; }

  // Plays a clip once alongside whatever plays already; volumeScale multiplies the volume.
  void playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
  int oneShotCount() const { return oneShotCount_; }
  const std::string& lastOneShotName() const { return lastOneShot_; }

 protected:
  void onUpdate() override;

 private:
  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool loop_ = false;
  bool playing_ = false;
  double time_ = 0;
  int oneShotCount_ = 0;
  std::string lastOneShot_;
};

}  // namespace engine
