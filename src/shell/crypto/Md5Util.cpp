/*
 * Fixes MD5 as the algorithm and hands each kind of input to EvpDigest, so a digest comes back as
 * 32 hex digits.
 */
#include "shell/crypto/Md5Util.h"

#include "shell/crypto/EvpDigest.h"

namespace shell {

namespace {
constexpr auto kAlgorithm = EvpDigest::Algorithm::Md5;
}

std::string Md5Util::Get(std::string_view s) {
  // The span selects the byte overload below; empty text gives the digest of no bytes.
  return Get(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
}
std::string Md5Util::Get(std::span<const std::uint8_t> data) { return EvpDigest::Hex(kAlgorithm, data); }
std::string Md5Util::Get(std::istream& fs) { return EvpDigest::HexThenClose(kAlgorithm, fs); }
std::string Md5Util::GetFile(const std::filesystem::path& path) { return EvpDigest::HexOfFile(kAlgorithm, path); }
std::string Md5Util::ToHexString(std::span<const std::uint8_t> bytes) { return EvpDigest::ToHex(bytes); }

}  // namespace shell
