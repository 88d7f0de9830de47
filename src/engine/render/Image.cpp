#include "engine/render/Image.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace {
// PNG's deflate stream through zlib: much quicker than the writer's own, which matters for
// screenshots taken while the game runs. Returns malloc'd bytes, as the writer frees them.
unsigned char* deflateForPng(unsigned char* data, int length, int* outLength, int /*quality*/) {
  uLongf size = compressBound(static_cast<uLong>(length));
  auto* out = static_cast<unsigned char*>(std::malloc(size));
  if (!out) return nullptr;
  if (compress2(out, &size, data, static_cast<uLong>(length), 3) != Z_OK) {
    std::free(out);
    return nullptr;
  }
  *outLength = static_cast<int>(size);
  return out;
}
}  // namespace

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#define STBIW_ZLIB_COMPRESS deflateForPng
#include <stb_image_write.h>

namespace engine::render {

std::uint32_t Image::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height || empty()) return 0;
  const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

std::vector<std::uint8_t> encodePng(const Image& image) {
  std::vector<std::uint8_t> out;
  if (image.empty() || image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4) return out;
  // One row filter for all rows instead of trying five per row: several times quicker, for
  // screenshots taken while the game runs. The setting is the writer's one global; it is set
  // once, before any write.
  static std::once_flag filter;
  std::call_once(filter, [] { stbi_write_force_png_filter = 1; });
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
      },
      &out, image.width, image.height, 4, image.rgba.data(), image.width * 4);
  return out;
}

Status writePng(const Image& image, const std::string& path) {
  auto fail = [](std::string why) { return Status(Failure(std::move(why))); };
  const auto bytes = encodePng(image);
  if (bytes.empty()) return fail("nothing to write: the picture is empty");
  const std::filesystem::path target(path);
  const std::filesystem::path temporary = target.string() + ".part";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return fail("cannot create " + temporary.string());
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  std::error_code ec;
  if (!written || !closed) {
    std::filesystem::remove(temporary, ec);
    return fail("cannot write " + temporary.string());
  }
  std::filesystem::rename(temporary, target, ec);
  if (ec) {
    const std::string why = ec.message();
    std::filesystem::remove(temporary, ec);
    return fail("cannot move the picture to " + path + ": " + why);
  }
  return Status::success();
}

}  // namespace engine::render
