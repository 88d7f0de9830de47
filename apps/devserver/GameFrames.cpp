/*
 * Reads client frames and builds server frames, with integers in big-endian order. The two
 * directions differ: the reader expects the length field to be already removed, while the writer
 * puts it in front.
 */
#include "devserver/GameFrames.h"

namespace devserver {

namespace {

// The caller makes sure that `at + size` lies within `bytes`.
std::uint64_t big(std::span<const std::uint8_t> bytes, std::size_t at, int size) {
  std::uint64_t v = 0;
  for (int i = 0; i < size; ++i) v = (v << 8) | bytes[at + std::size_t(i)];
  return v;
}

void putBig(std::vector<std::uint8_t>& out, std::uint64_t v, int size) {
  for (int i = size - 1; i >= 0; --i) out.push_back(std::uint8_t(v >> (8 * i)));
}

}  // namespace

std::optional<ClientMessage> readClientMessage(std::span<const std::uint8_t> frame) {
  if (frame.size() < kClientHeader) return std::nullopt;
  return ClientMessage{std::uint16_t(big(frame, 0, 2)), big(frame, 2, 8), std::uint32_t(big(frame, 10, 4)),
                       frame.subspan(kClientHeader)};
}

std::vector<std::uint8_t> serverFrame(std::uint16_t messageId, std::uint32_t sessionId, std::uint32_t returnId,
                                      std::span<const std::uint8_t> body) {
  std::vector<std::uint8_t> out;
  out.reserve(14 + body.size());
  // The length leaves out its own 4 bytes: a 5-byte body gives 15 here and 19 bytes in all.
  putBig(out, 10 + body.size(), 4);
  putBig(out, messageId, 2);
  putBig(out, sessionId, 4);
  putBig(out, returnId, 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace devserver
