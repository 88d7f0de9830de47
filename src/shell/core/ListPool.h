#pragma once
// A pool of emptied lists per element type.

#include <vector>

#include "shell/core/ObjectPool.h"

namespace Quenrix::ABSystem {

template <class T>
class ListPool {
 public:
  using List = std::vector<T>;
  static std::shared_ptr<List> Get() { return pool().Get(); }
  static void Release(std::shared_ptr<List> toRelease) { pool().Release(std::move(toRelease)); }

  // s_ListPool, created on first use; the release action empties the list and keeps its storage.
  static ObjectPool<List>& pool() {
    static ObjectPool<List> s_ListPool(nullptr, [](List& l) { l.clear(); });
    return s_ListPool;
  }
};

}  // namespace Quenrix::ABSystem
