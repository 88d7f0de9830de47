#pragma once
// Paths to positions in a list that outlives the index, by open addressing: one block of
// eight-byte slots and no node per entry, where a hash map of a large manifest spends most of
// its time allocating and freeing nodes. A slot keeps the position and a part of the hash, so
// a lookup reads the path of a slot only when that part matches.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace shell {

inline constexpr std::uint32_t kNotIndexed = UINT32_MAX;

// `PathOf` gives the path at a position of the list: (std::uint32_t) -> std::string_view.
template <class PathOf>
class PathIndex {
 public:
  // Room for `count` paths, the most that will be inserted.
  PathIndex(std::size_t count, PathOf pathOf)
      : slots_(std::bit_ceil(std::max<std::size_t>(16, count * 2))), pathOf_(std::move(pathOf)) {}

  // The position stored for `path`, storing `position` (whose path it is) first when there is none.
  std::uint32_t insert(std::string_view path, std::uint32_t position) {
    const std::size_t hash = std::hash<std::string_view>{}(path);
    Slot& slot = slots_[slotOf(path, hash)];
    if (slot.position == kNotIndexed) slot = Slot{tagOf(hash), position};
    return slot.position;
  }
  // The position of `path`, or kNotIndexed.
  std::uint32_t find(std::string_view path) const {
    return slots_[slotOf(path, std::hash<std::string_view>{}(path))].position;
  }

 private:
  struct Slot {
    std::uint32_t tag = 0;
    std::uint32_t position = kNotIndexed;
  };
  static std::uint32_t tagOf(std::size_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

  // The slot holding `path`, or the free one where it goes (there is always one: at most half
  // of the slots are used).
  std::size_t slotOf(std::string_view path, std::size_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t tag = tagOf(hash);
    std::size_t at = hash & mask;
    while (slots_[at].position != kNotIndexed && (slots_[at].tag != tag || pathOf_(slots_[at].position) != path))
      at = (at + 1) & mask;
    return at;
  }

  std::vector<Slot> slots_;
  PathOf pathOf_;
};

}  // namespace shell
