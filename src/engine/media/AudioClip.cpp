/*
 * Builds AudioClip objects from WAV bytes or a small JSON sidecar, without decoding any samples.
 * loadResource picks the file and hands its bytes to fromWav or fromSidecar, which return either a
 * clip or the reason for the failure. loadResource logs that reason and turns it into null, while
 * direct callers of the two readers get it themselves.
 */
#include "engine/media/AudioClip.h"

#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/assets/Resources.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// The top byte is widened before its shift because 0x80 or more shifted by 24 would not fit a
// signed int.
std::uint32_t le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

// Walks the chunks from byte 12 and returns at the first data chunk. The length is data bytes
// divided by the byte rate: 352800 bytes at 176400 per second give 2.0 seconds.
Result<std::shared_ptr<AudioClip>> AudioClip::fromWav(const std::vector<std::uint8_t>& bytes, std::string name) {
  auto fail = [&](const char* why) { return Failure("audio clip " + name + ": " + why); };
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return fail("not a RIFF/WAVE file");
  std::uint32_t byteRate = 0;
  int channels = 0, frequency = 0;
  bool haveFormat = false;
  std::size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const std::uint8_t* chunk = bytes.data() + pos;
    std::uint64_t size = le32(chunk + 4);
    std::size_t body = pos + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // Extra bytes beyond the 16 read here are allowed; the step at the loop's end skips them by
      // the declared size.
      if (size < 16 || body + 16 > bytes.size()) return fail("format chunk too short");
      channels = le16(bytes.data() + body + 2);
      frequency = static_cast<int>(le32(bytes.data() + body + 4));
      byteRate = le32(bytes.data() + body + 8);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // The length needs the byte rate, so the format must come first.
      if (!haveFormat) return fail("data chunk before the format chunk");
      if (byteRate == 0) return fail("byte rate is 0");
      // A truncated file plays what it holds.
      std::uint64_t available = bytes.size() - body;
      std::uint64_t dataSize = size < available ? size : available;
      return std::make_shared<AudioClip>(std::move(name), static_cast<double>(dataSize) / byteRate, channels,
                                         frequency);
    }
    // Chunks start on even offsets: a body at 20 with size 5 puts the next chunk at 26, not 25.
    pos = body + size + (size & 1);
  }
  return fail(haveFormat ? "no data chunk" : "no format chunk");
}

std::shared_ptr<AudioClip> AudioClip::loadResource(const std::string& path) {
  // A WAV that exists settles the result: if it is invalid, the sidecar is not tried.
  if (auto bytes = Resources::readBytes(path + ".wav")) {
    auto clip = fromWav(*bytes, path);
    if (!clip) logError("resource " + path + ".wav is not valid: " + clip.error());
    return std::move(clip).valueOr(nullptr);
  }
  auto bytes = Resources::readBytes(path + ".audio.json");
  if (!bytes) return nullptr;
  auto clip = fromSidecar(*bytes, path);
  if (!clip) logError("resource " + path + ".audio.json is not valid: " + clip.error());
  return std::move(clip).valueOr(nullptr);
}

Result<std::shared_ptr<AudioClip>> AudioClip::fromSidecar(const std::vector<std::uint8_t>& bytes, std::string name) {
  auto doc = parseJsonObject(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // NAN stands for a parse failure, a missing key or a non-number, so one test below rejects them
  // all.
  double length = NAN;
  if (doc)
    if (auto it = doc->find("length"); it != doc->end() && it->is_number()) length = it->get<double>();
  // NAN fails every comparison, hence the negated form; a length of 0 passes.
  if (!(length >= 0) || !std::isfinite(length))
    return Failure("expected {\"length\": seconds}" + (doc ? std::string() : "; " + doc.error()));
  return std::make_shared<AudioClip>(std::move(name), length);
}

}  // namespace engine
