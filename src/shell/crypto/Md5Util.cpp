#include "shell/crypto/Md5Util.h"

#include <fstream>

#include "engine/core/Errors.h"
#include "shell/crypto/EvpDigest.h"
#include "shell/crypto/HashUtil.h"

namespace shell {

std::string Md5Util::Get(std::string_view s) {
  return Get(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
}

std::string Md5Util::Get(std::span<const std::uint8_t> data) {
  EvpDigest d(EvpDigest::Algorithm::Md5);
  d.Update(data);
  return ToHexString(d.Final());
}

std::string Md5Util::Get(std::istream& fs) {
  EvpDigest d(EvpDigest::Algorithm::Md5);
  d.Update(fs);
  return ToHexString(d.Final());
}

std::string Md5Util::GetFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw engine::IOError("cannot open '" + path.string() + "' for reading");
  try {
    return Get(in);
  } catch (const engine::IOError&) {
    throw engine::IOError("cannot read '" + path.string() + "' to its end");
  }
}

std::string Md5Util::ToHexString(std::span<const std::uint8_t> bytes) { return HashUtil::ToHexString(bytes); }

}  // namespace shell
