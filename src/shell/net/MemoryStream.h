#pragma once
// A growable in-memory byte stream with a position: reads and writes start at the position
// and move it; writing past the end grows the stream. The socket worker keeps the received
// bytes that are not yet cut into frames in one of these.
//
// The storage only grows (geometrically) and is never cleared: shortening the stream and
// writing again reuses it without filling it first.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace shell {

enum class SeekOrigin { Begin, Current, End };

class MemoryStream {
 public:
  MemoryStream() = default;
  // A stream holding `data`, positioned at its start.
  explicit MemoryStream(std::span<const std::uint8_t> data) { Write(data); position_ = 0; }

  std::size_t Length() const { return length_; }
  std::size_t Position() const { return position_; }
  // Sets the position; a position past the end is allowed (a later write fills the gap with zeros).
  void SetPosition(std::size_t position) { position_ = position; }
  // Moves the position relative to `origin`; throws ArgumentError for a position before the start.
  std::size_t Seek(std::ptrdiff_t offset, SeekOrigin origin) {
    std::ptrdiff_t base = 0;
    if (origin == SeekOrigin::Current) base = std::ptrdiff_t(position_);
    if (origin == SeekOrigin::End) base = std::ptrdiff_t(length_);
    const std::ptrdiff_t target = base + offset;
    if (target < 0) throwBeforeStart();
    position_ = std::size_t(target);
    return position_;
  }
  // Cuts or grows (with zeros) the stream; the position is clamped to the new length.
  void SetLength(std::size_t length);

  // Copies up to `count` bytes at the position into `out`; returns how many were copied.
  std::size_t Read(std::uint8_t* out, std::size_t count) {
    if (position_ >= length_) return 0;
    const std::size_t n = count < length_ - position_ ? count : length_ - position_;
    if (n) std::memcpy(out, storage_.get() + position_, n);
    position_ += n;
    return n;
  }
  void Write(const std::uint8_t* data, std::size_t count);
  void Write(std::span<const std::uint8_t> data) { Write(data.data(), data.size()); }

  // Bytes from the position to the end, without moving.
  std::span<const std::uint8_t> Remaining() const {
    if (position_ >= length_) return {};
    return {storage_.get() + position_, length_ - position_};
  }
  // The whole content, whatever the position.
  std::span<const std::uint8_t> Buffer() const { return {storage_.get(), length_}; }
  std::vector<std::uint8_t> ToArray() const { return {storage_.get(), storage_.get() + length_}; }

  // Drops the bytes before the position in place: the rest moves to the start and the
  // position follows it to the end. The storage is kept for the next appends.
  void Compact();

 private:
  [[noreturn]] static void throwBeforeStart();
  void reserve(std::size_t capacity);

  std::unique_ptr<std::uint8_t[]> storage_;
  std::size_t capacity_ = 0;
  std::size_t length_ = 0;
  std::size_t position_ = 0;
};

}  // namespace shell
