#include "shell/assetbundles/DependencyCycles.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace Quenrix::ABSystem {

DependencyCycles::DependencyCycles(const std::unordered_map<std::string, std::shared_ptr<AssetBundleData>>& records) {
  std::vector<const AssetBundleData*> nodes;
  std::unordered_map<std::string_view, int> idOf;
  nodes.reserve(records.size());
  for (const auto& [name, record] : records) {
    idOf.emplace(name, static_cast<int>(nodes.size()));
    nodes.push_back(record.get());
  }
  const int n = static_cast<int>(nodes.size());
  std::vector<std::vector<int>> edges(static_cast<std::size_t>(n));
  std::vector<bool> selfLoop(static_cast<std::size_t>(n), false);
  for (int v = 0; v < n; ++v) {
    for (const auto& dep : nodes[v]->dependencies) {
      auto it = idOf.find(dep);
      if (it == idOf.end()) continue;
      if (it->second == v) selfLoop[v] = true;
      edges[v].push_back(it->second);
    }
  }
  // Tarjan's strongly connected components, with an explicit stack: a long chain of
  // dependencies must not exhaust the call stack.
  std::vector<int> index(static_cast<std::size_t>(n), -1), low(static_cast<std::size_t>(n), 0);
  std::vector<bool> onStack(static_cast<std::size_t>(n), false);
  std::vector<int> stack;
  std::vector<std::pair<int, std::size_t>> calls;
  int counter = 0;
  for (int root = 0; root < n; ++root) {
    if (index[root] >= 0) continue;
    calls.emplace_back(root, 0);
    index[root] = low[root] = counter++;
    stack.push_back(root);
    onStack[root] = true;
    while (!calls.empty()) {
      auto& [v, next] = calls.back();
      if (next < edges[v].size()) {
        const int w = edges[v][next++];
        if (index[w] < 0) {
          index[w] = low[w] = counter++;
          stack.push_back(w);
          onStack[w] = true;
          calls.emplace_back(w, 0);
        } else if (onStack[w]) {
          low[v] = std::min(low[v], index[w]);
        }
        continue;
      }
      const int done = v;
      calls.pop_back();
      if (!calls.empty()) low[calls.back().first] = std::min(low[calls.back().first], low[done]);
      if (low[done] != index[done]) continue;
      std::vector<std::string> members;
      int w;
      do {
        w = stack.back();
        stack.pop_back();
        onStack[w] = false;
        members.push_back(nodes[w]->fullName);
      } while (w != done);
      if (members.size() > 1 || selfLoop[done]) {
        std::sort(members.begin(), members.end());
        for (const auto& m : members) cycleOf_[m] = cycles_.size();
        cycles_.push_back(std::move(members));
      }
    }
  }
}

std::optional<std::size_t> DependencyCycles::CycleOf(const std::string& fullName) const {
  auto it = cycleOf_.find(fullName);
  if (it == cycleOf_.end()) return std::nullopt;
  return it->second;
}

bool DependencyCycles::InSameCycle(const std::string& a, const std::string& b) const {
  if (cycleOf_.empty()) return false;
  auto x = cycleOf_.find(a), y = cycleOf_.find(b);
  return x != cycleOf_.end() && y != cycleOf_.end() && x->second == y->second;
}

}  // namespace Quenrix::ABSystem
