#pragma once
// Paths to positions in a list that outlives the index, by open addressing: one block of slots
// and no node per entry, where a hash map of a large manifest spends most of its time
// allocating and freeing nodes.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace shell {

class PathIndex {
 public:
  static constexpr std::uint32_t kAbsent = UINT32_MAX;

  // Room for `count` paths, the most that will be inserted.
  explicit PathIndex(std::size_t count) : slots_(std::bit_ceil(std::max<std::size_t>(16, count * 2))) {}

  // The position stored for `path`, storing `position` first when there is none.
  std::uint32_t insert(std::string_view path, std::uint32_t position) {
    Slot& slot = slots_[slotOf(path)];
    if (slot.position == kAbsent) slot = Slot{path, position};
    return slot.position;
  }
  std::uint32_t find(std::string_view path) const { return slots_[slotOf(path)].position; }

 private:
  struct Slot {
    std::string_view path;
    std::uint32_t position = kAbsent;
  };
  // The slot holding `path`, or the free one where it goes (there is always one: at most half
  // of the slots are used).
  std::size_t slotOf(std::string_view path) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = std::hash<std::string_view>{}(path) & mask;
    while (slots_[at].position != kAbsent && slots_[at].path != path) at = (at + 1) & mask;
    return at;
  }

  std::vector<Slot> slots_;
};

}  // namespace shell
