/*
 * Turns a component's enabled flag into paired callbacks and forwards its routines and delayed
 * calls to the current engine, which keeps them with this component as owner.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace engine {

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Otherwise only the flag changes; Engine::activateComponent reads it when the object becomes
  // active.
  if (!owner_ || !created_ || isDestroyed() || !owner_->activeInHierarchy()) return;
  if (enabled && !enableCalled_) {
    // Set before the callback, so a nested setEnabled(true) does not run onEnable twice.
    enableCalled_ = true;
    Engine::guardedCall("onEnable", this, [this] { onEnable(); });
  } else if (!enabled && enableCalled_) {
    enableCalled_ = false;
    Engine::guardedCall("onDisable", this, [this] { onDisable(); });
  }
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && owner_ && !isDestroyed() && owner_->activeInHierarchy();
}

RoutineId Component::startRoutine(Routine routine) { return Engine::current().startRoutine(this, std::move(routine)); }
void Component::stopRoutine(RoutineId id) { Engine::current().stopRoutine(this, id); }
void Component::stopAllRoutines() { Engine::current().stopRoutines(this); }

void Component::invoke(std::function<void()> call, double delay) {
  Engine::current().addInvoke(this, std::move(call), delay, 0);
}
void Component::invokeRepeating(std::function<void()> call, double delay, double interval) {
  // A zero or negative interval becomes 0, which means a single call: -1 behaves like invoke.
  Engine::current().addInvoke(this, std::move(call), delay, interval > 0 ? interval : 0);
}
void Component::cancelInvokes() { Engine::current().cancelInvokes(this); }

}  // namespace engine
