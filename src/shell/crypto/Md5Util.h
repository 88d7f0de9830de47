#pragma once
// MD5 digests as lower-case hexadecimal text.

#include <cstdint>
#include <filesystem>
#include <istream>
#include <span>
#include <string>
#include <string_view>

namespace shell {

class Md5Util {
 public:
  // MD5 of the UTF-8 bytes of `s`.
  static std::string Get(std::string_view s);
  // MD5 of `data`.
  static std::string Get(std::span<const std::uint8_t> data);
  // MD5 of the rest of the stream, which is then closed, as HashUtil::Get(stream) does: a
  // stream over a file (std::ifstream, std::fstream, any stream on a std::filebuf) gives its
  // file back, also when the read fails; a stream over memory has nothing to close and is
  // left at its end. A read failure throws engine::IOError.
  static std::string Get(std::istream& fs);
  // MD5 of a whole file; throws engine::IOError naming the path when it cannot be read.
  static std::string GetFile(const std::filesystem::path& path);
  // Two lower-case hex digits per byte; "" for no bytes.
  static std::string ToHexString(std::span<const std::uint8_t> bytes);
};

}  // namespace shell
