/*
 * Runs a playback clock over a clip or a URL; setting either one to a real value clears the other.
 * play and pause only switch the clock, while stop and both setters also put it back to 0.
 * onUpdate advances it and calls fireLoopPoint when it reaches the clip's end. Handlers run in the
 * middle of that step and may change the player, so the state is written before they are called
 * and checked again afterwards.
 */
#include "engine/media/VideoPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Camera.h"
#include "engine/core/Engine.h"
#include "engine/media/AudioSource.h"

namespace engine {

namespace {
// A very short clip on a long frame: past this many passes in one step the rest are skipped.
constexpr int kMaxPassesPerStep = 64;
}

void VideoPlayer::setClip(std::shared_ptr<VideoClip> clip) {
  clip_ = std::move(clip);
  if (clip_) url_.clear();
  playing_ = false;
  time_ = 0;
}

void VideoPlayer::setUrl(std::string url) {
  url_ = std::move(url);
  if (!url_.empty()) clip_.reset();
  playing_ = false;
  time_ = 0;
}

void VideoPlayer::play() {
  if (!clip_ && url_.empty()) return;
  playing_ = true;
}

void VideoPlayer::pause() { playing_ = false; }

void VideoPlayer::stop() {
  playing_ = false;
  time_ = 0;
}

double VideoPlayer::length() const { return clip_ ? clip_->length() : 0; }

void VideoPlayer::setTime(double seconds) {
  // Negative, infinite and NaN positions become 0. With an 8-second clip, 10 becomes 8; with a URL
  // there is no upper limit.
  double t = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
  time_ = clip_ ? std::min(t, length()) : t;
}

Camera* VideoPlayer::targetCamera() const { return targetCamera_.get(); }

void VideoPlayer::setTargetCamera(Camera* camera) { targetCamera_ = Handle<Camera>(camera); }

AudioSource* VideoPlayer::targetAudioSource() const { return dynamic_cast<AudioSource*>(audioSource_.get()); }

void VideoPlayer::setTargetAudioSource(AudioSource* source) {
  audioSource_ = Handle<Object>(static_cast<Object*>(source));
  // The source takes over this player's volume at once, and later changes follow through
  // setVolume.
  if (source) source->setVolume(volume_);
}

void VideoPlayer::setVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (auto* source = targetAudioSource()) source->setVolume(volume_);
}

VideoPlayer::HandlerId VideoPlayer::addLoopPointReached(LoopPointHandler handler) {
  HandlerId id = nextHandler_++;
  loopHandlers_.emplace_back(id, std::move(handler));
  return id;
}

void VideoPlayer::removeLoopPointReached(HandlerId id) {
  std::erase_if(loopHandlers_, [id](auto& h) { return h.first == id; });
}

void VideoPlayer::fireLoopPoint() {
  ++loopPointCount_;
  // Handlers may remove themselves or others, or change the clip, while they run.
  auto handlers = loopHandlers_;
  for (auto& [id, handler] : handlers) {
    // Handlers are called from a copy, so the live list decides whether one removed meanwhile is
    // still called.
    bool subscribed = std::any_of(loopHandlers_.begin(), loopHandlers_.end(), [id = id](auto& h) { return h.first == id; });
    if (subscribed && handler) handler(*this);
  }
}

void VideoPlayer::onStart() {
  if (playOnAwake_) play();
}

void VideoPlayer::onUpdate() {
  if (!playing_) return;
  time_ += Engine::current().time().deltaTime * playbackSpeed_;
  // Keeps the clip alive while handlers run and lets the check after them notice a replacement.
  auto clip = clip_;
  double end = length();
  if (!clip || end <= 0) return;  // a URL or an empty clip never reaches an end
  for (int pass = 0; time_ >= end; ++pass) {
    // A looping clip of 0.01 seconds in a 1-second frame would need about 100 passes; 64 fire the
    // event, and fmod drops the rest but keeps the position within the clip.
    if (pass == kMaxPassesPerStep) {
      time_ = std::fmod(time_, end);
      break;
    }
    if (looping_) {
      // A looping 5-second clip at 11 seconds passes twice, to 6 and then 1, and fires twice.
      time_ -= end;
    } else {
      // Stopped before the event fires, so a handler that calls play restarts the clip from 0 and
      // that is not undone afterwards.
      playing_ = false;
      time_ = 0;
    }
    fireLoopPoint();
    // A handler that paused, stopped or swapped the clip ends the passes, since the stored end
    // belongs to the old clip.
    if (!playing_ || clip_ != clip) break;
  }
}

}  // namespace engine
