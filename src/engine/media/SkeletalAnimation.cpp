/*
 * Keeps a list of event handlers and a table of tracks, and delivers events synchronously.
 * setAnimation fills a track's entry; fire looks that entry up by index and passes it with the
 * event to the handlers in the order they were added.
 */
#include "engine/media/SkeletalAnimation.h"

#include <algorithm>

namespace engine {

SkeletalAnimation::HandlerId SkeletalAnimation::addEventHandler(EventHandler handler) {
  // Ids count up and are not reused, so removing with an old id cannot hit a newer handler.
  HandlerId id = nextHandler_++;
  handlers_.emplace_back(id, std::move(handler));
  return id;
}

void SkeletalAnimation::removeEventHandler(HandlerId id) {
  std::erase_if(handlers_, [id](auto& h) { return h.first == id; });
}

void SkeletalAnimation::setAnimation(int track, std::string animationName, bool loop) {
  if (track < 0) return;
  // Setting track 3 on an empty table creates entries 0 to 3, the first three with an empty name
  // and a track index of 0.
  if (static_cast<std::size_t>(track) >= tracks_.size()) tracks_.resize(track + 1);
  tracks_[track] = {track, std::move(animationName), loop};
}

void SkeletalAnimation::fire(const std::string& eventName, int track) {
  AnimationEvent event;
  event.definition.name = eventName;
  fire(event, track);
}

void SkeletalAnimation::fire(const AnimationEvent& event, int track) {
  AnimationTrackEntry entry;
  entry.trackIndex = track;
  if (track >= 0 && static_cast<std::size_t>(track) < tracks_.size()) entry = tracks_[track];
  // Set again because the copied entry may be such a gap, whose stored index is 0.
  entry.trackIndex = track;
  // A handler may unsubscribe itself (or others) while the event is delivered.
  auto handlers = handlers_;
  for (auto& [id, handler] : handlers) {
    // The loop runs over a copy, so the live list is asked each time: a handler removed during
    // delivery is not called any more, and one added during delivery waits for the next event.
    bool stillSubscribed = std::any_of(handlers_.begin(), handlers_.end(), [id](auto& h) { return h.first == id; });
    if (stillSubscribed && handler) handler(entry, event);
  }
}

}  // namespace engine
