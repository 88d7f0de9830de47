#pragma once
// A growable in-memory byte stream with a position: reads and writes start at the position
// and move it; writing past the end grows the stream. The socket worker keeps the received
// bytes that are not yet cut into frames in one of these.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace shell {

enum class SeekOrigin { Begin, Current, End };

class MemoryStream {
 public:
  MemoryStream() = default;
  // A stream holding `data`, positioned at its start.
  explicit MemoryStream(std::span<const std::uint8_t> data) : bytes_(data.begin(), data.end()) {}

  std::size_t Length() const { return bytes_.size(); }
  std::size_t Position() const { return position_; }
  // Sets the position; a position past the end is allowed (a later write fills the gap with zeros).
  void SetPosition(std::size_t position) { position_ = position; }
  // Moves the position relative to `origin`; throws ArgumentError for a position before the start.
  std::size_t Seek(std::ptrdiff_t offset, SeekOrigin origin);
  // Cuts or grows (with zeros) the stream; the position is clamped to the new length.
  void SetLength(std::size_t length);

  // Copies up to `count` bytes at the position into `out`; returns how many were copied.
  std::size_t Read(std::uint8_t* out, std::size_t count);
  void Write(const std::uint8_t* data, std::size_t count);
  void Write(std::span<const std::uint8_t> data) { Write(data.data(), data.size()); }

  // Bytes from the position to the end, without moving.
  std::span<const std::uint8_t> Remaining() const;
  // The whole content, whatever the position.
  const std::vector<std::uint8_t>& Buffer() const { return bytes_; }
  std::vector<std::uint8_t> ToArray() const { return bytes_; }

  // Drops the bytes before the position in place: the rest moves to the start and the
  // position follows it to the end. The storage is kept for the next appends.
  void Compact();

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

}  // namespace shell
