#pragma once
// The frames the game service pushes to every client after it connects, read from a small
// JSON list (docs/devserver.md):
//   [{"afterMs": 0, "messageId": 5, "sessionId": 7, "returnId": 9, "body": "cc"},
//    {"afterMs": 250, "raw": "0000000301 0203"}]
// A "raw" entry is written as it is, unframed, to try the client on broken streams.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

namespace devserver {

struct ScriptedFrame {
  std::chrono::milliseconds after{0};  // after the connection was accepted
  std::uint16_t messageId = 0;
  std::uint32_t sessionId = 0;
  std::uint32_t returnId = 0;
  std::vector<std::uint8_t> body;
  bool raw = false;  // `body` is written unframed

  // The bytes on the wire.
  std::vector<std::uint8_t> wireBytes() const;
};

// The script in `text`, or the reason it is not valid ("entry 2: ...").
engine::Result<std::vector<ScriptedFrame>> parseGameScript(std::string_view text);
// The same from a file; the reason names the file.
engine::Result<std::vector<ScriptedFrame>> loadGameScript(const std::string& path);

}  // namespace devserver
