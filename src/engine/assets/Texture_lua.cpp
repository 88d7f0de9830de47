// Textures and image files for scripts.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/ImageConversion.h"
#include "engine/assets/RenderTexture.h"
#include "engine/assets/Texture.h"
#include "engine/core/Errors.h"
#include "engine/lua/Publish.h"

namespace engine {

// ImageConversion reports problems as a Result; the lambdas here turn a failed one into an
// ArgumentError, with the script name of the call put in front of the reason.
void publishTextures(lua::Publisher& lua) {
  lua.publish<Texture>("Texture", "A picture in memory: its size, and its pixels when it was decoded from a file.")
      .base<Object>()
      .factory([](int width, int height) {
                 // Zero passes, as only sizes below 0 are refused. The new texture has a size but
                 // no pixels, so isDecoded is false and EncodeToPNG raises an error for it.
                 if (width < 0 || height < 0) throw ArgumentError("Texture.New: a size below 0");
                 return lua::Owned<Texture>{std::make_shared<Texture>(width, height)};
               },
               "Texture.New(width, height): an empty picture of that size.", {"width", "height"})
      .property("width", [](const Texture& t) { return t.width(); }, "Width in pixels.")
      .property("height", [](const Texture& t) { return t.height(); }, "Height in pixels.")
      .property("isDecoded", [](const Texture& t) { return !t.pixels().empty(); }, "Whether it holds its pixels.");
  // No way to write pixels is published here. isDecoded, which comes from Texture, tests for
  // pixels and not for their origin, so it turns true for a render texture once
  // RenderTexture::write has stored a picture of non-zero size.
  lua.publish<RenderTexture>("RenderTexture", "A texture that something renders into (a video player's target).")
      .base<Texture>()
      .factory([](int width, int height, int depth) {
                 if (width < 0 || height < 0) throw ArgumentError("RenderTexture.New: a size below 0");
                 return lua::Owned<RenderTexture>{std::make_shared<RenderTexture>(width, height, depth)};
               },
               "RenderTexture.New(width, height, depth).", {"width", "height", "depth"})
      .property("depth", [](const RenderTexture& t) { return t.depth(); }, "Bits of its depth buffer.");

  lua.publish<ImageConversion>("ImageConversion", "Image files to textures and textures to PNG files.")
      .staticMethod("LoadImage", [](const std::vector<std::uint8_t>& bytes, std::optional<std::string> name) {
                      // The name ends up in decode's messages: empty bytes without a name give
                      // "ImageConversion.LoadImage: texture image: empty file".
                      auto t = ImageConversion::loadImage(bytes, name.value_or("image"));
                      if (!t) throw ArgumentError("ImageConversion.LoadImage: " + t.error());
                      return lua::Owned<Texture>{std::move(*t)};
                    },
                    "The texture of PNG or JPEG bytes; an error when they are no image.", {"bytes", "name?"})
      .staticMethod("EncodeToPNG", [](const Texture& t) {
                      auto bytes = ImageConversion::encodeToPng(t);
                      if (!bytes) throw ArgumentError("ImageConversion.EncodeToPNG: " + bytes.error());
                      // Moves the bytes out of the Result, which ends with this lambda, so the
                      // whole PNG is not copied.
                      return std::move(*bytes);
                    },
                    "The PNG file of a decoded texture's pixels (a byte string).", {"texture"});
}

}  // namespace engine
