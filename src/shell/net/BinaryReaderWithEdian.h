#pragma once
// A binary reader with one extra operation: the 4-byte big-endian length field that starts
// every frame on the wire to and from the game server.

#include <cstdint>

#include "shell/net/BinaryReader.h"

namespace shell {

class BinaryReaderWithEdian : public BinaryReader {
 public:
  using BinaryReader::BinaryReader;
  // 4 bytes, most significant first; EndOfStreamError when fewer remain.
  std::uint32_t ReadUInt32WithEdian() { return std::uint32_t(readBig(4)); }
};

}  // namespace shell
