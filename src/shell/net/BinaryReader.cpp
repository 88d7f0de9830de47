/*
 * Converts integers to and from bytes by shifting, so the result does not depend on the machine's
 * own byte order.
 */
#include "shell/net/BinaryReader.h"

#include <algorithm>

namespace shell {

std::uint8_t BinaryReader::ReadByte() {
  std::uint8_t v = 0;
  readExact(&v, 1);
  return v;
}

std::vector<std::uint8_t> BinaryReader::ReadBytes(std::size_t count) {
  // Clamped before the allocation, so a huge count costs no more memory than the stream has left.
  const std::size_t n = std::min(count, stream_->Remaining().size());
  std::vector<std::uint8_t> out(n);
  stream_->Read(out.data(), n);
  return out;
}

std::uint64_t BinaryReader::readLittle(int size) {
  std::uint8_t b[8];
  readExact(b, std::size_t(size));
  std::uint64_t v = 0;
  // Starts at the last byte: 34 12 gives 0x12, then 0x1234.
  for (int i = size - 1; i >= 0; --i) v = (v << 8) | b[i];
  return v;
}

void BinaryWriter::writeLittle(std::uint64_t v, int size) {
  std::uint8_t b[8];
  for (int i = 0; i < size; ++i) b[i] = std::uint8_t(v >> (8 * i));
  stream_->Write(b, std::size_t(size));
}

void BinaryWriter::WriteBig(std::uint64_t v, int size) {
  std::uint8_t b[8];
  for (int i = 0; i < size; ++i) b[i] = std::uint8_t(v >> (8 * (size - 1 - i)));
  stream_->Write(b, std::size_t(size));
}

}  // namespace shell
