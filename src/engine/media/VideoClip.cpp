/*
 * Builds VideoClip objects from a JSON sidecar holding length and picture size. loadResource reads
 * the file and logs a rejected one, while fromSidecar validates and hands the reason back.
 */
#include "engine/media/VideoClip.h"

#include <cmath>

#include "engine/assets/Resources.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"

namespace engine {

Result<std::shared_ptr<VideoClip>> VideoClip::fromSidecar(const std::vector<std::uint8_t>& bytes, std::string name) {
  auto doc = parseJsonObject(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // The length is required; a missing width or height is 0 (unknown).
  auto number = [&](const char* key, double missing) -> double {
    // NAN marks a failed parse or a value of the wrong type, so {"length": 3, "width": "640"} is
    // rejected, whereas leaving width out gives 0.
    if (!doc) return NAN;
    auto it = doc->find(key);
    if (it == doc->end()) return missing;
    return it->is_number() ? it->get<double>() : NAN;
  };
  double length = number("length", NAN);
  double width = number("width", 0);
  double height = number("height", 0);
  // The negated tests catch NAN. The upper bounds also reject infinity and keep the int casts
  // below in range; those casts drop fractions, so 640.9 becomes 640.
  if (!(length >= 0) || !(width >= 0) || !(height >= 0) || !std::isfinite(length) || width > 1e6 || height > 1e6)
    return Failure("expected {\"length\": seconds, \"width\": px, \"height\": px}" +
                   (doc ? std::string() : "; " + doc.error()));
  return std::make_shared<VideoClip>(std::move(name), length, static_cast<int>(width), static_cast<int>(height));
}

std::shared_ptr<VideoClip> VideoClip::loadResource(const std::string& path) {
  std::string file = path + ".video.json";
  auto bytes = Resources::readBytes(file);
  if (!bytes) return nullptr;
  auto clip = fromSidecar(*bytes, path);
  if (!clip) logError("video clip " + file + " is not valid: " + clip.error());
  return std::move(clip).valueOr(nullptr);
}

}  // namespace engine
