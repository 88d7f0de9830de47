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
  return engine.ensureService<T>(engine).shared_from_this();
}

}  // namespace engine
