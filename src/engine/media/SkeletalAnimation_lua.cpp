// The skeletal animation's event stream for scripts.

#include <functional>
#include <string>

#include "engine/lua/ComponentKinds.h"
#include "engine/lua/Publish.h"
#include "engine/media/SkeletalAnimation.h"

namespace engine {

// Publishes the two record types that handlers receive, then the component that raises the events.
// The records are read-only to scripts.
void publishSkeletalAnimation(lua::Publisher& lua) {
  lua.publish<AnimationTrackEntry>("AnimationTrackEntry", "The track that raised an animation event.")
      .readOnlyField("trackIndex", &AnimationTrackEntry::trackIndex, "The track's number.")
      .readOnlyField("animationName", &AnimationTrackEntry::animationName, "The animation the track plays.")
      .readOnlyField("loop", &AnimationTrackEntry::loop, "Whether it loops.");
  // The name sits inside the nested definition, so it needs a getter; the other fields are direct
  // members and use member pointers. Scripts see one flat event.
  lua.publish<AnimationEvent>("AnimationEvent", "An event of a skeletal animation.")
      .property("name", [](const AnimationEvent& e) { return e.definition.name; }, "The name of its definition.")
      .readOnlyField("time", &AnimationEvent::time, "When in the animation it fires, in seconds.")
      .readOnlyField("intValue", &AnimationEvent::intValue, "Its integer.")
      .readOnlyField("floatValue", &AnimationEvent::floatValue, "Its number.")
      .readOnlyField("stringValue", &AnimationEvent::stringValue, "Its text.");
  lua::addComponentKind<SkeletalAnimation>();
  // AddEventHandler returns the id that RemoveEventHandler takes, so a script that wants to detach
  // later must keep it. Fire passes just a name and a track, which selects the string overload;
  // the overload that takes a whole AnimationEvent is not published, so scripts cannot supply a
  // time, number or text.
  lua.publish<SkeletalAnimation>("SkeletalAnimation", "A skeletal animation on a scene object, as far as its events go.")
      .base<Component>()
      .method("AddEventHandler", [](SkeletalAnimation& a, SkeletalAnimation::EventHandler h) { return a.addEventHandler(std::move(h)); },
              "Calls function(trackEntry, event) for every event; returns an id for the removal.", {"handler"})
      .method("RemoveEventHandler", [](SkeletalAnimation& a, SkeletalAnimation::HandlerId id) { a.removeEventHandler(id); },
              "Removes a handler by id.", {"id"})
      .method("SetAnimation", [](SkeletalAnimation& a, int track, const std::string& name, bool loop) {
                // Call this before Fire on the same track, since the track entry given to handlers
                // names the animation set earlier.
                a.setAnimation(track, name, loop);
              },
              "Sets the animation a track plays.", {"track", "name", "loop"})
      .method("Fire", [](SkeletalAnimation& a, const std::string& name, std::optional<int> track) { a.fire(name, track.value_or(0)); },
              "Fire(eventName, track): raises an event now (track 0 when left out).", {"name", "track?"});
}

}  // namespace engine
