/*
 * Implements the growing, writing and compacting half of a byte stream whose length and position
 * move independently. Writes and extensions pass through reserve before they touch the storage, so
 * the capacity never falls below the length.
 */
#include "shell/net/MemoryStream.h"

#include <algorithm>

#include "engine/core/Errors.h"

namespace shell {

void MemoryStream::throwBeforeStart() {
  throw engine::ArgumentError("offset: a position before the start of the stream");
}

void MemoryStream::reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  // Doubling keeps repeated appends cheap: from a capacity of 256, a request for 300 gives 512 and
  // a request for 1000 gives 1000.
  const std::size_t grown = std::max({capacity, capacity_ * 2, std::size_t(256)});
  auto bigger = std::make_unique_for_overwrite<std::uint8_t[]>(grown);
  if (length_) std::memcpy(bigger.get(), storage_.get(), length_);
  storage_ = std::move(bigger);
  capacity_ = grown;
}

void MemoryStream::SetLength(std::size_t length) {
  if (length > length_) {
    reserve(length);
    std::memset(storage_.get() + length_, 0, length - length_);
  }
  length_ = length;
  position_ = std::min(position_, length);
}

void MemoryStream::Write(const std::uint8_t* data, std::size_t count) {
  if (count == 0) return;
  if (position_ > length_) SetLength(position_);  // a gap left by a seek past the end reads as zeros
  reserve(position_ + count);
  std::memcpy(storage_.get() + position_, data, count);
  position_ += count;
  length_ = std::max(length_, position_);
}

void MemoryStream::Compact() {
  const std::size_t rest = position_ < length_ ? length_ - position_ : 0;
  // The two ranges may overlap, hence memmove. With length 10 and position 4, six bytes move to
  // the front and both values become 6, so the next write appends.
  if (rest && position_) std::memmove(storage_.get(), storage_.get() + position_, rest);
  length_ = rest;
  position_ = rest;
}

}  // namespace shell
