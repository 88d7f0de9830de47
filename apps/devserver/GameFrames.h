#pragma once
// Frames as the game server sees them. Both directions start with a 4-byte big-endian
// length of the rest. The client sends message id (2), user id (8), session id (4) and a
// payload; the server sends message id (2), session id (4), return id (4) and a body.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace devserver {

inline constexpr std::size_t kClientHeader = 14;

struct ClientMessage {
  std::uint16_t messageId;
  std::uint64_t userId;
  std::uint32_t sessionId;
  std::span<const std::uint8_t> payload;  // a view into the frame
};

// The fields of a client frame (the bytes after the length field); nothing when it is
// shorter than the header.
std::optional<ClientMessage> readClientMessage(std::span<const std::uint8_t> frame);
// A server frame on the wire, length field included.
std::vector<std::uint8_t> serverFrame(std::uint16_t messageId, std::uint32_t sessionId, std::uint32_t returnId,
                                      std::span<const std::uint8_t> body);

}  // namespace devserver
