/*
 * Fixes SHA-1 as the algorithm and hands each kind of input to EvpDigest, so a digest comes back
 * as 40 hex digits.
 */
#include "shell/crypto/HashUtil.h"

#include "shell/crypto/EvpDigest.h"

namespace shell {

namespace {
constexpr auto kAlgorithm = EvpDigest::Algorithm::Sha1;
}

std::string HashUtil::Get(std::string_view s) {
  // Views the text's own bytes without copying, so an embedded zero byte is hashed too.
  return Get(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
}
std::string HashUtil::Get(std::span<const std::uint8_t> data) { return EvpDigest::Hex(kAlgorithm, data); }
std::string HashUtil::Get(std::istream& fs) { return EvpDigest::HexThenClose(kAlgorithm, fs); }
std::string HashUtil::GetFile(const std::filesystem::path& path) { return EvpDigest::HexOfFile(kAlgorithm, path); }
std::string HashUtil::ToHexString(std::span<const std::uint8_t> bytes) { return EvpDigest::ToHex(bytes); }

}  // namespace shell
