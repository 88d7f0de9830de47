#pragma once
// A message digest over OpenSSL's EVP interface, shared by HashUtil and Md5Util. Internal.

#include <cstdint>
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

 private:
  void* ctx_;  // EVP_MD_CTX, kept out of this header
};

}  // namespace shell
