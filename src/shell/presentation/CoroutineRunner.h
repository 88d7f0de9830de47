#pragma once
// An empty component that scripts create to run their resumable routines on.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"

namespace shell {

class CoroutineRunner : public engine::Component {
  ENGINE_TYPE_NAME("CoroutineRunner")
};

}  // namespace shell
