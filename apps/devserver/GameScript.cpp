#include "devserver/GameScript.h"

#include <fstream>
#include <set>
#include <sstream>

#include "devserver/GameFrames.h"
#include "devserver/Hex.h"
#include "engine/core/Json.h"

namespace devserver {

// A raw entry is sent exactly as written, with no length or header added, so a script can send
// malformed frames too.
std::vector<std::uint8_t> ScriptedFrame::wireBytes() const {
  return raw ? body : serverFrame(messageId, sessionId, returnId, body);
}

namespace {

constexpr std::int64_t kMaxAfterMs = 24LL * 3600 * 1000;

// A missing key is fine and leaves `out` at the caller's default; false means the value is present
// but not an integer from 0 to `max`.
bool readInteger(const engine::Json& entry, const char* key, std::int64_t max, std::int64_t& out, std::string& why) {
  auto it = entry.find(key);
  if (it == entry.end()) return true;
  bool ok = it->is_number_integer();
  // Unsigned values are compared as unsigned, since one above the signed 64-bit range could turn
  // negative and slip under the limit.
  if (ok && it->is_number_unsigned()) {
    ok = it->get<std::uint64_t>() <= std::uint64_t(max);
  } else if (ok) {
    ok = it->get<std::int64_t>() >= 0 && it->get<std::int64_t>() <= max;
  }
  if (!ok) {
    why = std::string("\"") + key + "\" must be an integer from 0 to " + std::to_string(max);
    return false;
  }
  out = std::int64_t(it->get<std::uint64_t>());
  return true;
}

// As with readInteger(), a missing key is accepted, so a frame without "body" has an empty one.
bool readHex(const engine::Json& entry, const char* key, std::vector<std::uint8_t>& out, std::string& why) {
  auto it = entry.find(key);
  if (it == entry.end()) return true;
  std::optional<std::vector<std::uint8_t>> bytes;
  if (it->is_string()) bytes = fromHex(it->get<std::string>());
  if (!bytes) {
    why = std::string("\"") + key + "\" must be a string of hexadecimal byte pairs";
    return false;
  }
  out = std::move(*bytes);
  return true;
}

bool readEntry(const engine::Json& entry, ScriptedFrame& frame, std::string& why) {
  static const std::set<std::string> kKeys{"afterMs", "messageId", "sessionId", "returnId", "body", "raw"};
  if (!entry.is_object()) {
    why = "not a JSON object";
    return false;
  }
  // Unknown keys are refused so that a misspelled one is reported instead of silently falling back
  // to its default.
  for (auto& [key, value] : entry.items())
    if (!kKeys.count(key)) {
      why = "unknown key \"" + key + "\"";
      return false;
    }
  // The mere presence of "raw" decides, whatever its value; that value is checked further down.
  frame.raw = entry.contains("raw");
  if (frame.raw && (entry.contains("messageId") || entry.contains("body") || entry.contains("sessionId") ||
                    entry.contains("returnId"))) {
    why = "\"raw\" stands alone: no \"messageId\", \"sessionId\", \"returnId\" or \"body\" with it";
    return false;
  }
  if (!frame.raw && !entry.contains("messageId")) {
    why = "\"messageId\" is missing";
    return false;
  }
  std::int64_t after = 0, messageId = 0, sessionId = 0, returnId = 0;
  // The chain stops at the first failure, so `why` describes that one. The limits match the field
  // widths, which is why the casts below lose nothing.
  if (!readInteger(entry, "afterMs", kMaxAfterMs, after, why) || !readInteger(entry, "messageId", 0xFFFF, messageId, why) ||
      !readInteger(entry, "sessionId", 0xFFFFFFFFLL, sessionId, why) ||
      !readInteger(entry, "returnId", 0xFFFFFFFFLL, returnId, why) ||
      !readHex(entry, frame.raw ? "raw" : "body", frame.body, why))
    return false;
  frame.after = std::chrono::milliseconds(after);
  frame.messageId = std::uint16_t(messageId);
  frame.sessionId = std::uint32_t(sessionId);
  frame.returnId = std::uint32_t(returnId);
  return true;
}

}  // namespace

engine::Result<std::vector<ScriptedFrame>> parseGameScript(std::string_view text) {
  auto doc = engine::parseJson(text);
  if (!doc) return engine::Failure(doc.error());
  if (!doc->is_array()) return engine::Failure("not a JSON list");
  std::vector<ScriptedFrame> frames;
  std::string why;
  for (std::size_t i = 0; i < doc->size(); ++i) {
    ScriptedFrame frame;
    if (!readEntry((*doc)[i], frame, why)) return engine::Failure("entry " + std::to_string(i + 1) + ": " + why);
    frames.push_back(std::move(frame));
  }
  return frames;
}

engine::Result<std::vector<ScriptedFrame>> loadGameScript(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return engine::Failure(path + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  auto frames = parseGameScript(text.str());
  if (!frames) return engine::Failure(path + ": " + frames.error());
  return frames;
}

}  // namespace devserver
