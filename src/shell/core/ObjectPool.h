#pragma once
// A stack of reusable objects with optional actions on get and on release. Elements are
// shared-owned: a pool keeps the released ones, callers hold the active ones.

#include <functional>
#include <memory>
#include <stack>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace Quenrix::ABSystem {

template <class T>
class ObjectPool {
 public:
  using Element = std::shared_ptr<T>;
  using Action = std::function<void(T&)>;

  ObjectPool(Action actionOnGet, Action actionOnRelease)
      : m_ActionOnGet(std::move(actionOnGet)), m_ActionOnRelease(std::move(actionOnRelease)) {}

  int countAll() const { return countAll_; }
  int countActive() const { return countAll_ - countInactive(); }
  int countInactive() const { return int(m_Stack.size()); }

  Element Get() {
    Element element;
    if (!m_Stack.empty()) {
      element = std::move(m_Stack.top());
      m_Stack.pop();
    } else {
      element = std::make_shared<T>();
      ++countAll_;
    }
    if (m_ActionOnGet) m_ActionOnGet(*element);
    return element;
  }

  // Nothing (a null element) is refused with an ArgumentError and the pool is left as it was:
  // kept, it would be handed out by a later Get.
  void Release(Element element) {
    if (!element) throw engine::ArgumentError("a pool cannot take back nothing (Parameter 'element')");
    // Only the top is compared: a cheap guard against the commonest double release.
    if (!m_Stack.empty() && m_Stack.top() == element)
      engine::logError("Internal error. Trying to destroy object that is already released to pool.");
    if (m_ActionOnRelease) m_ActionOnRelease(*element);
    m_Stack.push(std::move(element));
  }

 private:
  std::stack<Element> m_Stack;
  const Action m_ActionOnGet;
  const Action m_ActionOnRelease;
  int countAll_ = 0;
};

}  // namespace Quenrix::ABSystem
