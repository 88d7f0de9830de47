#pragma once
// Manifest records by path: the records lie in one list, in the order they came, with an
// index of positions beside them. Building it from a large manifest moves each record once
// and allocates nothing per record, where a hash map spends most of its time on nodes and
// copies of the paths.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/download/PathIndex.h"
#include "shell/records/ManifestConfig.h"

namespace shell {

class ManifestDic {
 public:
  ManifestDic() : ManifestDic(0) {}
  // Room for `count` records before the index grows.
  explicit ManifestDic(std::size_t count) : index_(count, PathOf{&records_}) { records_.reserve(count); }
  // Takes over `records`, the first of each path; the later ones are dropped.
  explicit ManifestDic(std::vector<ManifestConfig>&& records)
      : records_(std::move(records)), index_(records_.size(), PathOf{&records_}) {
    std::vector<bool> dropped;
    index_.insertEach(static_cast<std::uint32_t>(records_.size()), [&](std::uint32_t i, std::uint32_t) {
      if (dropped.empty()) dropped.resize(records_.size());
      dropped[i] = true;
      return true;
    });
    if (dropped.empty()) return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < records_.size(); ++i) {
      if (dropped[i]) continue;
      if (kept != i) records_[kept] = std::move(records_[i]);
      ++kept;
    }
    records_.resize(kept);
    index_ = Index(kept, PathOf{&records_});
    index_.insertEach(static_cast<std::uint32_t>(kept), [](std::uint32_t, std::uint32_t) { return true; });
  }
  ManifestDic(const ManifestDic& other) : records_(other.records_), index_(other.index_) {
    index_.rebind(PathOf{&records_});
  }
  ManifestDic(ManifestDic&& other) noexcept
      : records_(std::move(other.records_)), index_(std::move(other.index_)) {
    index_.rebind(PathOf{&records_});
    other.clear();
  }
  ManifestDic& operator=(ManifestDic other) noexcept {
    records_.swap(other.records_);
    std::swap(index_, other.index_);
    index_.rebind(PathOf{&records_});
    other.index_.rebind(PathOf{&other.records_});
    return *this;
  }

  // Adds `record` unless its path is there; returns the record of that path and whether it was
  // added (`record` is left as it was when not).
  std::pair<const ManifestConfig*, bool> insert(ManifestConfig&& record) {
    if (records_.size() == index_.capacity()) grow();
    const auto position = static_cast<std::uint32_t>(records_.size());
    // Indexed first, so the path is read through the list only once it is stored there.
    records_.push_back(std::move(record));
    const std::uint32_t at = index_.insert(records_.back().path, position);
    if (at == position) return {&records_.back(), true};
    record = std::move(records_.back());
    records_.pop_back();
    return {&records_[at], false};
  }
  std::pair<const ManifestConfig*, bool> insert(const ManifestConfig& record) { return insert(ManifestConfig(record)); }
  // Adds `record`, or replaces the record of its path.
  void insertOrAssign(ManifestConfig&& record) {
    auto [at, added] = insert(std::move(record));
    if (!added) records_[std::size_t(at - records_.data())] = std::move(record);
  }
  // Removes the record of `path`; the last record takes its place in the list.
  bool erase(std::string_view path) {
    const std::uint32_t at = index_.find(path);
    if (at == kNotIndexed) return false;
    index_.erase(path);
    const auto last = static_cast<std::uint32_t>(records_.size() - 1);
    if (at != last) {
      index_.reposition(records_[last].path, at);
      records_[at] = std::move(records_[last]);
    }
    records_.pop_back();
    return true;
  }
  void clear() {
    records_.clear();
    index_ = Index(0, PathOf{&records_});
  }

  // The record of `path`, or null.
  const ManifestConfig* find(std::string_view path) const {
    const std::uint32_t at = index_.find(path);
    return at == kNotIndexed ? nullptr : &records_[at];
  }
  bool contains(std::string_view path) const { return index_.find(path) != kNotIndexed; }
  const ManifestConfig& at(std::string_view path) const {
    if (const ManifestConfig* record = find(path)) return *record;
    throw std::out_of_range("no manifest record for the path \"" + std::string(path) + "\"");
  }
  std::size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  // In the order they were added, but for erasures, which move the last record into the gap.
  auto begin() const { return records_.begin(); }
  auto end() const { return records_.end(); }
  const ManifestConfig* data() const { return records_.data(); }

 private:
  struct PathOf {
    const std::vector<ManifestConfig>* records;
    std::string_view operator()(std::uint32_t i) const { return (*records)[i].path; }
  };
  using Index = PathIndex<PathOf>;

  void grow() {
    Index bigger(index_.capacity() * 2, PathOf{&records_});
    for (std::uint32_t i = 0; i < records_.size(); ++i) bigger.insert(records_[i].path, i);
    index_ = std::move(bigger);
    records_.reserve(index_.capacity());
  }

  std::vector<ManifestConfig> records_;
  Index index_;
};

}  // namespace shell
