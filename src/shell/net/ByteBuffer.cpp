/*
 * Wraps one memory stream for either writing or reading, depending on the constructor. Each typed
 * call goes through w() or r(), which throw when that side is absent, and then on to the
 * BinaryWriter or BinaryReader over the stream. Both hold a plain pointer to the stream, so the
 * stream must outlive them.
 */
#include "shell/net/ByteBuffer.h"

#include <bit>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace shell {

ByteBuffer::ByteBuffer() : stream(std::make_unique<MemoryStream>()) { writer.emplace(*stream); }

// Delegation builds the empty, writable buffer first, which is already the result for null data.
// Otherwise the writer is dropped before its stream is replaced, so it is not left pointing at a
// destroyed one.
ByteBuffer::ByteBuffer(const std::vector<std::uint8_t>* data) : ByteBuffer() {
  if (!data) return;
  writer.reset();
  stream = std::make_unique<MemoryStream>(*data);
  reader.emplace(*stream);
}

ByteBuffer::ByteBuffer(std::span<const std::uint8_t> data) : stream(std::make_unique<MemoryStream>(data)) {
  reader.emplace(*stream);
}

BinaryWriter& ByteBuffer::w() {
  // A missing stream means Close has run; a stream without a writer means the buffer was made over
  // data.
  if (!writer) throw engine::InvalidOperationError(stream ? "the byte buffer has no writer" : "the byte buffer is closed");
  return *writer;
}

BinaryReader& ByteBuffer::r() {
  if (!reader) throw engine::InvalidOperationError(stream ? "the byte buffer has no reader" : "the byte buffer is closed");
  return *reader;
}

void ByteBuffer::WriteByte(std::uint8_t v) { w().Write(v); }
void ByteBuffer::WriteShort(std::int16_t v) { w().WriteInt16(v); }
void ByteBuffer::WriteInt(std::int32_t v) { w().WriteInt32(v); }
void ByteBuffer::WriteLong(std::int64_t v) { w().WriteInt64(v); }
// The bit pattern is sent, not a converted number: 1.0f is 0x3F800000 and goes out as 3F 80 00 00.
void ByteBuffer::WriteFloat(float v) { w().WriteBig(std::bit_cast<std::uint32_t>(v), 4); }
void ByteBuffer::WriteDouble(double v) { w().WriteBig(std::bit_cast<std::uint64_t>(v), 8); }

void ByteBuffer::WriteString(const std::string& v) {
  auto& out = w();
  out.WriteInt16(std::int16_t(std::uint16_t(v.size() & 0xFFFF)));
  out.Write(std::span(reinterpret_cast<const std::uint8_t*>(v.data()), v.size()));
}

void ByteBuffer::WriteBytes(std::span<const std::uint8_t> v) {
  // Fetched before the log line, so a buffer that cannot be written throws without logging a
  // write.
  auto& out = w();
  engine::logInfo("WriteBytes with uint 16 len" + std::to_string(v.size()));
  out.Write(v);
}

std::uint8_t ByteBuffer::ReadByte() { return r().ReadByte(); }
std::int16_t ByteBuffer::ReadShort() { return r().ReadInt16(); }
std::int32_t ByteBuffer::ReadInt() { return r().ReadInt32(); }
std::uint32_t ByteBuffer::ReadUnit32() { return r().ReadUInt32(); }
std::int64_t ByteBuffer::ReadLong() { return r().ReadInt64(); }
float ByteBuffer::ReadFloat() { return std::bit_cast<float>(std::uint32_t(r().ReadBigEndian(4))); }
double ByteBuffer::ReadDouble() { return std::bit_cast<double>(r().ReadBigEndian(8)); }

std::string ByteBuffer::ReadString() {
  auto& in = r();
  const std::uint16_t count = in.ReadUInt16();
  auto bytes = in.ReadBytes(count);
  // BinaryReader::ReadBytes returns fewer bytes at the end of the stream instead of throwing, so a
  // cut-off string is detected here. The position has already moved to the end by then.
  if (bytes.size() != count) throw EndOfStreamError();
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> ByteBuffer::ReadBytes() {
  auto& in = r();
  const std::int32_t count = in.ReadInt32();
  // Must precede the cast: -1 as a size_t would ask for the largest possible count.
  if (count < 0) throw engine::ArgumentError("count: a negative byte count " + std::to_string(count));
  auto bytes = in.ReadBytes(std::size_t(count));
  if (bytes.size() != std::size_t(count)) throw EndOfStreamError();
  return bytes;
}

// Unlike the overload that reads its own count, this one returns a shorter result when the stream
// ends early.
std::vector<std::uint8_t> ByteBuffer::ReadBytes(int len) {
  if (len < 0) throw engine::ArgumentError("len: a negative byte count " + std::to_string(len));
  return r().ReadBytes(std::size_t(len));
}

// Works for a reading buffer too, since Flush does nothing without a writer.
std::vector<std::uint8_t> ByteBuffer::ToBytes() {
  if (!stream) throw engine::InvalidOperationError("the byte buffer is closed");
  Flush();
  return stream->ToArray();
}

void ByteBuffer::Flush() {
  if (writer) writer->Flush();
}

// The writer and reader go before the stream they point to. The null stream left behind is what
// marks the buffer as closed, and closing again has no effect.
void ByteBuffer::Close() {
  writer.reset();
  reader.reset();
  stream.reset();
}

}  // namespace shell
