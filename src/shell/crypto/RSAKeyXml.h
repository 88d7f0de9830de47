#pragma once
// RSA keys in the XML key-value form (<RSAKeyValue><Modulus>…</Modulus><Exponent>…</Exponent>
// and, for a private key, <P>, <Q>, <DP>, <DQ>, <InverseQ>, <D>; Base64, big-endian), turned
// into OpenSSL keys and back. Internal to the crypto room.

#include <openssl/types.h>

#include <memory>
#include <string>
#include <string_view>

namespace shell {

struct EvpPkeyFree {
  void operator()(EVP_PKEY* key) const;
};
using EvpPkeyPtr = std::unique_ptr<EVP_PKEY, EvpPkeyFree>;

class RSAKeyXml {
 public:
  // Throws CryptoError naming `what` (the setting or argument) and the element at fault.
  static EvpPkeyPtr Read(std::string_view xml, bool needPrivate, std::string_view what);
  static std::string WritePublic(EVP_PKEY* key);
  static std::string WritePrivate(EVP_PKEY* key);
};

}  // namespace shell
