// CoroutineRunner for scripts: an empty component to run routines on.

#include "engine/lua/ComponentKinds.h"
#include "engine/lua/Publish.h"
#include "shell/presentation/CoroutineRunner.h"

namespace shell {

void publishCoroutineRunner(engine::lua::Publisher& lua) {
  engine::lua::addComponentKind<CoroutineRunner>();
  lua.publish<CoroutineRunner>("CoroutineRunner",
                               "An empty component that scripts add to run routines on (Component:StartRoutine).")
      .base<engine::Component>();
}

}  // namespace shell
