#pragma once
// A behaviour attached to a scene object, driven by the engine's callbacks:
//   onCreate     once, when the component exists on an object that is active in the hierarchy
//   onEnable / onDisable   when it becomes enabled and active, or stops being so
//   onStart      once, before its first per-frame call
//   onUpdate     once per frame;  onFixedUpdate  once per fixed-rate step
//   onApplicationPause(paused)   when the application pauses or resumes
//   onDestroy    when it is destroyed (only if onCreate ran)
// An exception escaping a callback is logged at exception level and the loop goes on.

#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class SceneObject;
class Engine;

using RoutineId = std::uint64_t;

class Component : public Object {
 public:
  Component() = default;

  // The scene object this component is attached to; null before attachment.
  SceneObject* sceneObject() const { return owner_; }

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  // Resumable routines; they end with the component or when its object is deactivated.
  RoutineId startRoutine(Routine routine);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();

  // Repeating calls on game time: once after `delay`, or every `interval` seconds.
  void invoke(std::function<void()> call, double delay);
  void invokeRepeating(std::function<void()> call, double delay, double interval);
  void cancelInvokes();

  // Fields of a template (JSON object) applied when the component is instantiated from one.
  virtual void configure(const nlohmann::json& fields) {}

  const char* typeName() const override { return "Component"; }

 protected:
  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void onStart() {}
  virtual void onUpdate() {}
  virtual void onFixedUpdate() {}
  virtual void onApplicationPause(bool paused) {}
  virtual void onDestroy() {}

 private:
  friend class SceneObject;
  friend class Engine;

  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;      // onCreate ran
  bool enableCalled_ = false; // onEnable ran without a matching onDisable
  bool started_ = false;      // onStart ran
  bool destroyQueued_ = false;
};

}  // namespace engine
