/*
 * Ties the toolkit's state to the current engine, as one of its services.
 */
#include "engine/ui/ToolkitState.h"

#include "engine/core/Engine.h"

namespace engine::ui {

ToolkitState& ToolkitState::current() {
  return Engine::current().ensureService<ToolkitState>();
}

}  // namespace engine::ui
