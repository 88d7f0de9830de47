#pragma once
// A skeletal animation on a scene object, as far as its event stream goes: handlers receive
// the track entry that raised an event and the event, whose definition carries the event's
// name. Headless nothing is animated; fire() raises an event (tests and scripts).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"

namespace engine {

struct AnimationEventDefinition {
  std::string name;
};

struct AnimationEvent {
  AnimationEventDefinition definition;
  float time = 0;
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;
};

struct AnimationTrackEntry {
  int trackIndex = 0;
  std::string animationName;
  bool loop = false;
};

class SkeletalAnimation : public Component {
  ENGINE_TYPE_NAME("SkeletalAnimation")

 public:
  using EventHandler = std::function<void(const AnimationTrackEntry&, const AnimationEvent&)>;
  using HandlerId = std::uint64_t;

  HandlerId addEventHandler(EventHandler handler);
  void removeEventHandler(HandlerId id);
  int handlerCount() const { return static_cast<int>(handlers_.size()); }

  // Sets the animation of a track; events fired afterwards name it in their track entry.
  void setAnimation(int track, std::string animationName, bool loop);

  // Raises an event with that definition name on a track; handlers run now, in order.
  void fire(const std::string& eventName, int track = 0);
  void fire(const AnimationEvent& event, int track = 0);

 private:
  std::vector<std::pair<HandlerId, EventHandler>> handlers_;
  std::vector<AnimationTrackEntry> tracks_;
  HandlerId nextHandler_ = 1;
};

}  // namespace engine
