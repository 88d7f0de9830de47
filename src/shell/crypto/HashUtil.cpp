#include "shell/crypto/HashUtil.h"

#include <fstream>

#include "engine/core/Errors.h"
#include "shell/crypto/EvpDigest.h"

namespace shell {

std::string HashUtil::Get(std::string_view s) {
  return Get(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
}

std::string HashUtil::Get(std::span<const std::uint8_t> data) {
  EvpDigest d(EvpDigest::Algorithm::Sha1);
  d.Update(data);
  return ToHexString(d.Final());
}

std::string HashUtil::Get(std::istream& fs) {
  EvpDigest d(EvpDigest::Algorithm::Sha1);
  d.Update(fs);
  return ToHexString(d.Final());
}

std::string HashUtil::GetFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw engine::IOError("cannot open '" + path.string() + "' for reading");
  try {
    return Get(in);
  } catch (const engine::IOError&) {
    throw engine::IOError("cannot read '" + path.string() + "' to its end");
  }
}

std::string HashUtil::ToHexString(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (auto b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

}  // namespace shell
