/*
 * Finds the UI state among the current engine's services, making and registering it on the first
 * request.
 */
#include "engine/ui/ToolkitState.h"

#include "engine/core/Engine.h"

namespace engine::ui {

ToolkitState& ToolkitState::current() {
  auto& engine = Engine::current();
  if (auto* state = engine.service<ToolkitState>()) return *state;
  auto made = std::make_shared<ToolkitState>();
  engine.setService(made);
  return *made;
}

}  // namespace engine::ui
