#pragma once
// Work the engine finishes in a later frame (a bundle archive loaded from a file, ...). The
// owner polls isDone() on the main thread; the flag is set on the main thread too, when the
// result has been handed over, so a done operation's result is always ready to read.

#include "engine/core/Object.h"
#include "engine/core/TypeName.h"

namespace engine {

class AsyncOperation : public Object {
  ENGINE_TYPE_NAME("AsyncOperation")

 public:
  bool isDone() const { return done_; }
  // 0 until done, then 1: the work reports no finer steps.
  float progress() const { return done_ ? 1.0f : 0.0f; }

 protected:
  AsyncOperation() = default;
  explicit AsyncOperation(std::string name) : Object(std::move(name)) {}
  void markDone() { done_ = true; }

 private:
  bool done_ = false;
};

}  // namespace engine
