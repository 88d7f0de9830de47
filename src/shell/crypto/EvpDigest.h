#pragma once
// A message digest over OpenSSL's EVP interface, shared by HashUtil and Md5Util. Internal.

#include <cstdint>
#include <filesystem>
#include <string>
#include <istream>
#include <span>

#include "shell/crypto/Bytes.h"

namespace shell {

class EvpDigest {
 public:
  enum class Algorithm { Sha1, Md5 };

  explicit EvpDigest(Algorithm algorithm);
  ~EvpDigest();
  EvpDigest(const EvpDigest&) = delete;
  EvpDigest& operator=(const EvpDigest&) = delete;

  void Update(std::span<const std::uint8_t> data);
  // Reads the rest of the stream; a read failure throws engine::IOError.
  void Update(std::istream& in);
  Pellory::RcxCrypto::Bytes Final();

  // Whole digests as lower-case hex; the file form throws engine::IOError naming the path.
  static std::string Hex(Algorithm algorithm, std::span<const std::uint8_t> data);
  static std::string Hex(Algorithm algorithm, std::istream& in);
  // The digest of the rest of the stream, which is then closed (HashUtil::Get, Md5Util::Get).
  static std::string HexThenClose(Algorithm algorithm, std::istream& in);
  static std::string HexOfFile(Algorithm algorithm, const std::filesystem::path& path);
  static std::string ToHex(std::span<const std::uint8_t> bytes);

 private:
  void* ctx_;  // EVP_MD_CTX, kept out of this header
};

}  // namespace shell
