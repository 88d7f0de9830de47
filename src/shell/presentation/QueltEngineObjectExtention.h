#pragma once
// The engine's null test for scripts and shell code: a null reference or a destroyed object.

#include "engine/core/Object.h"

namespace shell {

class QueltEngineObjectExtention {
 public:
  static bool IsNull(const engine::Object* o) { return engine::Object::isNull(o); }
  template <class T>
  static bool IsNull(const engine::Handle<T>& o) {
    return o.get() == nullptr;
  }
};

}  // namespace shell
