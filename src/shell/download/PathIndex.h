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
  // Inserts the paths of the positions from 0 to `count` in order, as `insert` would; for a path
  // already there, `onRepeat(position, earlier)` says whether to go on. The slots are asked for
  // some positions ahead, so their cache misses overlap instead of coming one after another.
  template <class OnRepeat>
  void insertEach(std::uint32_t count, OnRepeat&& onRepeat) {
    constexpr std::uint32_t kAhead = 8;
    std::size_t hashes[kAhead];
    const std::size_t mask = slots_.size() - 1;
    auto ask = [&](std::uint32_t i) {
      hashes[i % kAhead] = std::hash<std::string_view>{}(pathOf_(i));
      __builtin_prefetch(&slots_[hashes[i % kAhead] & mask]);
    };
    for (std::uint32_t i = 0; i < std::min(count, kAhead); ++i) ask(i);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t hash = hashes[i % kAhead];
      if (i + kAhead < count) ask(i + kAhead);
      Slot& slot = slots_[slotOf(pathOf_(i), hash)];
      if (slot.position == kNotIndexed)
        slot = Slot{tagOf(hash), i};
      else if (!onRepeat(i, slot.position))
        return;
    }
  }
  // Looks the paths `pathAt(0)` to `pathAt(count - 1)` up in order, calling `onFound(i, position)`
  // with the position of each (kNotIndexed when it has none); asks for the slots ahead, as
  // insertEach does.
  template <class PathAt, class OnFound>
  void findEach(std::uint32_t count, PathAt&& pathAt, OnFound&& onFound) const {
    constexpr std::uint32_t kAhead = 8;
    std::size_t hashes[kAhead];
    const std::size_t mask = slots_.size() - 1;
    auto ask = [&](std::uint32_t i) {
      hashes[i % kAhead] = std::hash<std::string_view>{}(pathAt(i));
      __builtin_prefetch(&slots_[hashes[i % kAhead] & mask]);
    };
    for (std::uint32_t i = 0; i < std::min(count, kAhead); ++i) ask(i);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t hash = hashes[i % kAhead];
      if (i + kAhead < count) ask(i + kAhead);
      onFound(i, slots_[slotOf(pathAt(i), hash)].position);
    }
  }
  // The position of `path`, or kNotIndexed.
  std::uint32_t find(std::string_view path) const {
    return slots_[slotOf(path, std::hash<std::string_view>{}(path))].position;
  }
  // Stores `position` for `path`, which must be indexed.
  void reposition(std::string_view path, std::uint32_t position) {
    slots_[slotOf(path, std::hash<std::string_view>{}(path))].position = position;
  }
  // Forgets `path`, whose position must still give it. The entries after it in its run move
  // back, so every lookup still ends at the first free slot (no markers of removed entries).
  void erase(std::string_view path) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t hole = slotOf(path, std::hash<std::string_view>{}(path));
    if (slots_[hole].position == kNotIndexed) return;
    for (std::size_t at = (hole + 1) & mask; slots_[at].position != kNotIndexed; at = (at + 1) & mask) {
      const std::size_t home = std::hash<std::string_view>{}(pathOf_(slots_[at].position)) & mask;
      // The entry may fill the hole when its home does not lie in the part of the run after the hole.
      const bool homeAfterHole = hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
      if (homeAfterHole) continue;
      slots_[hole] = slots_[at];
      hole = at;
    }
    slots_[hole] = Slot{};
  }
  // The most paths the index takes.
  std::size_t capacity() const { return slots_.size() / 2; }
  // The list moved (its positions did not).
  void rebind(PathOf pathOf) { pathOf_ = std::move(pathOf); }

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
