#pragma once
// A pool of cleared hash sets per element type.

#include <unordered_set>

#include "shell/core/ObjectPool.h"

namespace Quenrix::ABSystem {

template <class T>
class HashSetPool {
 public:
  using Set = std::unordered_set<T>;
  static std::shared_ptr<Set> Get() { return pool().Get(); }
  static void Release(std::shared_ptr<Set> toRelease) { pool().Release(std::move(toRelease)); }

  // s_ListPool (the same field name as the list pool's), created on first use.
  static ObjectPool<Set>& pool() {
    static ObjectPool<Set> s_ListPool(nullptr, [](Set& s) { s.clear(); });
    return s_ListPool;
  }
};

}  // namespace Quenrix::ABSystem
