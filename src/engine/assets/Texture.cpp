/*
 * Turns PNG and JPEG bytes into textures of RGBA pixels, with stb_image's implementation compiled
 * into this unit. loadResource finds and reads the entry, then hands it to decode, whose failure
 * it logs and turns into null. Direct callers of decode get the reason as a Result instead.
 */
#include "engine/assets/Texture.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb_image.h>

#include <climits>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

namespace engine {

Texture::Texture(int width, int height, std::string name) : Object(std::move(name)), width_(width), height_(height) {}

Result<std::shared_ptr<Texture>> Texture::decode(const std::vector<std::uint8_t>& bytes, std::string name) {
  // stb_image takes the length as an int, so a larger size has to be refused before the cast
  // below.
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX))
    return Failure("texture " + name + ": " + (bytes.empty() ? "empty file" : "file too large"));
  int w = 0, h = 0, channels = 0;
  // The last argument asks for four channels whatever the file has, so a 2 x 3 greyscale picture
  // still yields 24 bytes.
  stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!data) return Failure("texture " + name + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "not an image"));
  auto texture = std::make_shared<Texture>(w, h, std::move(name));
  texture->setPixels(std::vector<std::uint8_t>(data, data + static_cast<std::size_t>(w) * h * 4));
  // The vector above holds its own copy, so stb_image's buffer can go.
  stbi_image_free(data);
  return texture;
}

std::shared_ptr<Texture> Texture::loadResource(const std::string& path) {
  auto file = Resources::findWithExtension(path, {".png", ".jpg"});
  if (!file) return nullptr;
  auto bytes = Resources::readBytes(*file);
  if (!bytes) return nullptr;
  auto texture = decode(*bytes, path);
  if (!texture) logError("resource " + *file + " is not a valid image: " + texture.error());
  return std::move(texture).valueOr(nullptr);
}

}  // namespace engine
