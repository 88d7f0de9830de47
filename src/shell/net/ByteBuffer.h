#pragma once
// The byte collector the game client hands to the socket worker: a memory stream with a
// writer (when made empty) or a reader (when made over data). Integers are little-endian;
// floats and doubles are written and read big-endian. The system uses the empty
// constructor, WriteBytes, ToBytes and Close; the rest completes the collector.
//
// After Close every operation throws InvalidOperationError.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/net/BinaryReader.h"
#include "shell/net/MemoryStream.h"

namespace shell {

class ByteBuffer {
 public:
  ByteBuffer();
  // A reader over `data`; an absent `data` gives the same as ByteBuffer().
  explicit ByteBuffer(const std::vector<std::uint8_t>* data);
  explicit ByteBuffer(std::span<const std::uint8_t> data);

  std::unique_ptr<MemoryStream> stream;
  std::optional<BinaryWriter> writer;
  std::optional<BinaryReader> reader;

  void WriteByte(std::uint8_t v);
  void WriteShort(std::int16_t v);
  void WriteInt(std::int32_t v);
  void WriteLong(std::int64_t v);
  void WriteFloat(float v);
  void WriteDouble(double v);
  // A 16-bit little-endian count of the UTF-8 bytes (modulo 65536), then the bytes.
  void WriteString(const std::string& v);
  // The bytes unchanged, with no length prefix (logged with their count).
  void WriteBytes(std::span<const std::uint8_t> v);

  std::uint8_t ReadByte();
  std::int16_t ReadShort();
  std::int32_t ReadInt();
  std::uint32_t ReadUnit32();
  std::int64_t ReadLong();
  float ReadFloat();
  double ReadDouble();
  std::string ReadString();
  // A signed 32-bit little-endian count, then that many bytes.
  std::vector<std::uint8_t> ReadBytes();
  std::vector<std::uint8_t> ReadBytes(int len);

  // The whole content of the stream.
  std::vector<std::uint8_t> ToBytes();
  void Flush();
  void Close();

 private:
  BinaryWriter& w();
  BinaryReader& r();
};

}  // namespace shell
