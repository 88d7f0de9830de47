#pragma once
// The script cipher: Lua sources and hotfix chunks are RCX-enciphered (order Asc) under the
// build's script password and written as URL-safe Base64.

#include <string>
#include <string_view>

#include "shell/crypto/Encoding.h"

namespace shell {

class EncryptionCreator {
 public:
  // The script password of the build settings (BuildSettings::Current()->scriptPassword).
  static std::string papssWord();
  // UTF-8.
  static const Pellory::RcxCrypto::Encoding& encoding();

  // ToBase64ForUrlString(RCX.Encrypt(whiteStr, papssWord, encoding, Asc)). An empty text
  // throws ArgumentNullError("data").
  static std::string GetEncryptBytes(std::string_view whiteStr);
  // The UTF-8 text of RCX.Encrypt(FromBase64ForUrlString(secretStr), papssWord, encoding, Asc).
  // Text that decodes to no bytes throws ArgumentNullError("data"); a stray Base64 length
  // throws FormatError.
  static std::string DeEncryptCode(std::string_view secretStr);

  // The same with the password given.
  static std::string GetEncryptBytes(std::string_view whiteStr, std::string_view password);
  static std::string DeEncryptCode(std::string_view secretStr, std::string_view password);
};

}  // namespace shell
