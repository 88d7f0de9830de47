/*
 * Turns script text into enciphered URL-safe Base64 and back. Both directions call RCX::Encrypt
 * with the same encoding and order, so they differ only in where the Base64 step stands: after the
 * cipher when writing, before it when reading. The forms without a password fetch it from the
 * current build settings on each call.
 */
#include "shell/crypto/EncryptionCreator.h"

#include "shell/core/BuildSettings.h"
#include "shell/crypto/Base64.h"
#include "shell/crypto/RCX.h"

namespace shell {

using Pellory::RcxCrypto::Base64;
using Pellory::RcxCrypto::OrderType;
using Pellory::RcxCrypto::RCX;

std::string EncryptionCreator::papssWord() { return BuildSettings::Current()->scriptPassword; }

const Pellory::RcxCrypto::Encoding& EncryptionCreator::encoding() { return Pellory::RcxCrypto::Encoding::UTF8(); }

std::string EncryptionCreator::GetEncryptBytes(std::string_view whiteStr) {
  return GetEncryptBytes(whiteStr, BuildSettings::Current()->scriptPassword);
}

std::string EncryptionCreator::DeEncryptCode(std::string_view secretStr) {
  return DeEncryptCode(secretStr, BuildSettings::Current()->scriptPassword);
}

std::string EncryptionCreator::GetEncryptBytes(std::string_view whiteStr, std::string_view password) {
  return Base64::ToBase64ForUrlString(RCX::Encrypt(whiteStr, password, encoding(), OrderType::Asc));
}

std::string EncryptionCreator::DeEncryptCode(std::string_view secretStr, std::string_view password) {
  // Decoded first because the cipher works on the raw bytes; a FormatError therefore leaves before
  // the cipher runs.
  const auto bytes = Base64::FromBase64ForUrlString(secretStr);
  return encoding().GetString(RCX::Encrypt(bytes, password, encoding(), OrderType::Asc));
}

}  // namespace shell
