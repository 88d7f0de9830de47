#pragma once
// The engine's instance of a web service (WebTransport, LocalFileReader): made on first use,
// kept among the engine's services and destroyed with the engine, which ends what it still
// runs. Main thread only. Nothing of the web room outlives its engine or is shared between
// engines.

#include <memory>

#include "engine/core/Engine.h"

namespace engine {

template <class T>
std::shared_ptr<T> webService(Engine& engine) {
  if (T* existing = engine.service<T>()) return existing->shared_from_this();
  auto made = std::make_shared<T>(engine);
  engine.setService(made);
  return made;
}

}  // namespace engine
