#pragma once
// Scripts add components by type name (SceneObject:AddComponent("AudioSource")). The
// binding of a component kind that scripts may add registers it here, with the current
// engine's component types, which templates use as well. Needs no Lua header.

#include "engine/core/Engine.h"

namespace engine::lua {

// Registers T under T::TypeName unless a kind of that name is registered already (the game
// may have its own factory); without an engine nothing happens.
template <class T>
void addComponentKind() {
  auto* engine = Engine::tryCurrent();
  if (engine && !engine->componentTypes().has(T::TypeName)) engine->componentTypes().add<T>(T::TypeName);
}

}  // namespace engine::lua
