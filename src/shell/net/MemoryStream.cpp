#include "shell/net/MemoryStream.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Errors.h"

namespace shell {

std::size_t MemoryStream::Seek(std::ptrdiff_t offset, SeekOrigin origin) {
  std::ptrdiff_t base = 0;
  if (origin == SeekOrigin::Current) base = std::ptrdiff_t(position_);
  if (origin == SeekOrigin::End) base = std::ptrdiff_t(bytes_.size());
  const std::ptrdiff_t target = base + offset;
  if (target < 0) throw engine::ArgumentError("offset: a position before the start of the stream");
  position_ = std::size_t(target);
  return position_;
}

void MemoryStream::SetLength(std::size_t length) {
  bytes_.resize(length);
  position_ = std::min(position_, length);
}

std::size_t MemoryStream::Read(std::uint8_t* out, std::size_t count) {
  if (position_ >= bytes_.size()) return 0;
  const std::size_t n = std::min(count, bytes_.size() - position_);
  if (n) std::memcpy(out, bytes_.data() + position_, n);
  position_ += n;
  return n;
}

void MemoryStream::Write(const std::uint8_t* data, std::size_t count) {
  if (count == 0) return;
  if (position_ + count > bytes_.size()) bytes_.resize(position_ + count);
  std::memcpy(bytes_.data() + position_, data, count);
  position_ += count;
}

std::span<const std::uint8_t> MemoryStream::Remaining() const {
  if (position_ >= bytes_.size()) return {};
  return {bytes_.data() + position_, bytes_.size() - position_};
}

void MemoryStream::Compact() {
  const std::size_t rest = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
  if (rest && position_) std::memmove(bytes_.data(), bytes_.data() + position_, rest);
  bytes_.resize(rest);
  position_ = rest;
}

}  // namespace shell
