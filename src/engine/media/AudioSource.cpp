/*
 * Keeps a playback clock for one clip: play starts it at 0, and onUpdate advances it by frame time
 * times pitch, then wraps or stops it at the clip's length. One-shots leave that clock alone and
 * are only counted, with the last name kept.
 */
#include "engine/media/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"

namespace engine {

void AudioSource::setVolume(float volume) { volume_ = std::clamp(volume, 0.0f, 1.0f); }

void AudioSource::setPitch(float pitch) {
  // NaN or an infinite pitch is ignored and the previous value stays.
  if (std::isfinite(pitch)) pitch_ = std::clamp(pitch, -3.0f, 3.0f);
}

void AudioSource::play() {
  time_ = 0;
  playing_ = clip_ != nullptr;
}

void AudioSource::stop() {
  playing_ = false;
  time_ = 0;
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
  if (!clip) return;
  ++oneShotCount_;
  lastOneShot_ = clip->name();
}

void AudioSource::onUpdate() {
  if (!playing_ || !clip_) return;
  time_ += Engine::current().time().deltaTime * std::max(0.0f, pitch_);
  if (time_ < clip_->length()) return;
  if (loop_ && clip_->length() > 0) {
    // Keeps the overshoot, so a looping 2-second clip at 2.5 goes on from 0.5 instead of losing
    // half a second.
    time_ = std::fmod(time_, clip_->length());
  } else {
    stop();
  }
}

}  // namespace engine
