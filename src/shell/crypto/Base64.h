#pragma once
// Base64 in the standard alphabet and the URL-safe one, with a lenient reader that takes
// either alphabet, with or without padding, and ignores line breaks and other characters.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "shell/crypto/Bytes.h"

namespace Pellory::RcxCrypto {

class Base64 {
 public:
  // RFC 4648 alphabet with '+' and '/', padded with '='.
  static std::string ToBase64String(std::span<const std::uint8_t> input);
  // The same as FromBase64ForUrlString.
  static Bytes FromBase64String(std::string_view base64);
  // Standard Base64 without trailing '=', then '+' → '-' and '/' → '_'.
  static std::string ToBase64ForUrlString(std::span<const std::uint8_t> input);
  // Keeps letters and digits, maps '+'/'-' to '+' and '/'/'_' to '/', drops everything else,
  // pads with '=' to a multiple of 4 and decodes. Throws FormatError when the kept characters
  // number one more than a multiple of 4.
  static Bytes FromBase64ForUrlString(std::string_view base64ForUrlInput);
};

}  // namespace Pellory::RcxCrypto
