#pragma once
// Reads little-endian integers and raw bytes from a MemoryStream at its position. Reading a
// value past the end throws EndOfStreamError and leaves the position at the end.

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "shell/net/MemoryStream.h"

namespace shell {

class EndOfStreamError : public std::runtime_error {
 public:
  EndOfStreamError() : std::runtime_error("unable to read beyond the end of the stream") {}
};

class BinaryReader {
 public:
  explicit BinaryReader(MemoryStream& stream) : stream_(&stream) {}
  virtual ~BinaryReader() = default;

  MemoryStream& BaseStream() const { return *stream_; }

  std::uint8_t ReadByte();
  std::int16_t ReadInt16() { return std::int16_t(readLittle(2)); }
  std::uint16_t ReadUInt16() { return std::uint16_t(readLittle(2)); }
  std::int32_t ReadInt32() { return std::int32_t(readLittle(4)); }
  std::uint32_t ReadUInt32() { return std::uint32_t(readLittle(4)); }
  std::int64_t ReadInt64() { return std::int64_t(readLittle(8)); }
  // Up to `count` bytes: fewer when the stream ends first.
  std::vector<std::uint8_t> ReadBytes(std::size_t count);
  // An unsigned integer of `size` bytes (1 to 8), most significant first.
  std::uint64_t ReadBigEndian(int size) { return readBig(size); }

 protected:
  // Exactly `count` bytes, or EndOfStreamError.
  void readExact(std::uint8_t* out, std::size_t count) {
    if (stream_->Read(out, count) != count) throw EndOfStreamError();
  }
  std::uint64_t readLittle(int size);
  // Inline: the frame cutter reads one of these per frame.
  std::uint64_t readBig(int size) {
    std::uint8_t b[8];
    readExact(b, std::size_t(size));
    std::uint64_t v = 0;
    for (int i = 0; i < size; ++i) v = (v << 8) | b[i];
    return v;
  }

 private:
  MemoryStream* stream_;
};

class BinaryWriter {
 public:
  explicit BinaryWriter(MemoryStream& stream) : stream_(&stream) {}

  MemoryStream& BaseStream() const { return *stream_; }

  void Write(std::uint8_t v) { stream_->Write(&v, 1); }
  void WriteInt16(std::int16_t v) { writeLittle(std::uint16_t(v), 2); }
  void WriteInt32(std::int32_t v) { writeLittle(std::uint32_t(v), 4); }
  void WriteInt64(std::int64_t v) { writeLittle(std::uint64_t(v), 8); }
  void Write(std::span<const std::uint8_t> bytes) { stream_->Write(bytes); }
  void WriteBig(std::uint64_t v, int size);
  // Writes go straight to the stream; kept for the callers that flush.
  void Flush() {}

 private:
  void writeLittle(std::uint64_t v, int size);
  MemoryStream* stream_;
};

}  // namespace shell
