/*
 * Links published classes to their bases, on request and again at session end.
 */
#include "engine/lua/Publish.h"

namespace engine::lua {

Publisher::~Publisher() {
  if (env_.isDisposed()) return;
  // An exception leaving a destructor would terminate the program.
  try {
    finish();
  } catch (const std::exception& e) {
    engine::logError(std::string("Lua publishing failed: ") + e.what());
  }
}

void Publisher::finish() {
  StackRestore restore(L_);
  detail::linkClasses(L_);
}

}  // namespace engine::lua
