/*
 * Keeps one component per engine and uses its frame callback to step the tweens first and the
 * screen transitions second.
 */
#include "engine/motion/MotionDriver.h"

#include "engine/core/Engine.h"
#include "engine/motion/TransitionPlayer.h"
#include "engine/motion/TweenService.h"

namespace engine::motion {

namespace {
// The driver of one engine, kept beside its services.
struct DriverSlot {
  Handle<MotionDriver> driver;
};
}  // namespace

void MotionDriver::ensure(Engine& engine) {
  auto* slot = &engine.ensureService<DriverSlot>();
  // The component may be gone, or may have lost its object; either case builds a new driver.
  if (slot->driver && slot->driver->sceneObject()) return;
  SceneObject* object = engine.createObject(kObjectName);
  object->keepAcrossLoads();
  slot->driver = Handle<MotionDriver>(object->addComponent<MotionDriver>());
}

void MotionDriver::onUpdate() {
  auto& engine = Engine::current();
  const Time& time = engine.time();
  // A transition that a tween callback starts here is queued before the player's turn.
  TweenService::of(engine).update(time.deltaTime, time.unscaledDeltaTime);
  TransitionPlayer::of(engine).update(time.unscaledDeltaTime);
}

}  // namespace engine::motion
