// The game server's byte stream, cut into frames as reads deliver it: the cutter delivers
// exactly the frames a plain reading of the stream finds, in order, whatever the read sizes,
// keeps only the partial frame, and refuses a length above its bound at the frame that
// declares it.
//
// Input: a byte choosing the bound (high bit: the default; else 0..127), a byte seeding the
// read sizes, then the stream.

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "shell/net/FrameCutter.h"
#include "support/FuzzSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t lengthAt(const Bytes& s, std::size_t at) {
  return (std::uint32_t(s[at]) << 24) | (std::uint32_t(s[at + 1]) << 16) | (std::uint32_t(s[at + 2]) << 8) | s[at + 3];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint32_t bound = (data[0] & 0x80) ? shell::FrameCutter::DEFAULT_MAX_FRAME_LENGTH : data[0];
  std::uint32_t seed = data[1] * 2654435761u + 1;
  const Bytes stream(data + 2, data + size);

  shell::FrameCutter cutter(bound);
  Bytes received;         // what the reads delivered so far
  std::size_t cut = 0;    // where the plain reading has cut up to
  std::size_t offset = 0;
  while (offset < stream.size()) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t read = std::min<std::size_t>(stream.size() - offset, 1 + (seed >> 16) % 64);
    received.insert(received.end(), stream.begin() + long(offset), stream.begin() + long(offset + read));

    // The plain reading: frames while more than the length field is there.
    std::vector<Bytes> expected;
    bool tooLong = false;
    while (received.size() - cut > shell::FrameCutter::LENGTH_FIELD) {
      const std::uint32_t length = lengthAt(received, cut);
      if (length > bound) {
        tooLong = true;
        break;
      }
      if (received.size() - cut - 4 < length) break;
      expected.emplace_back(received.begin() + long(cut + 4), received.begin() + long(cut + 4 + length));
      cut += 4 + length;
    }

    std::vector<Bytes> frames;
    bool threw = false;
    try {
      cutter.OnReceive(stream.data() + offset, read, [&](std::span<const std::uint8_t> f) { frames.emplace_back(f.begin(), f.end()); });
    } catch (const shell::FrameError&) {
      threw = true;
    }
    FUZZ_CHECK(frames == expected);
    FUZZ_CHECK(threw == tooLong);
    if (threw) return 0;  // the connection ends here
    FUZZ_CHECK(cutter.Buffered() == received.size() - cut);
    FUZZ_CHECK(cutter.Buffered() <= std::size_t(bound) + shell::FrameCutter::LENGTH_FIELD);
    offset += read;
  }
  return 0;
}
