#pragma once
// A text encoding: turns text (held as UTF-8 in std::string) into bytes and back.
// UTF-8 is the default of the cipher library; the others serve callers that pick one.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "shell/crypto/Bytes.h"

namespace Pellory::RcxCrypto {

class Encoding {
 public:
  enum class Kind {
    UTF8,     // bytes as they are; invalid sequences read back as U+FFFD
    ASCII,    // code points above 127 become '?'
    Latin1,   // ISO-8859-1; code points above 255 become '?'
    Unicode,  // UTF-16 little-endian, no byte order mark
  };

  static const Encoding& UTF8();
  static const Encoding& ASCII();
  static const Encoding& Latin1();
  static const Encoding& Unicode();

  Kind kind() const { return kind_; }
  std::string_view name() const;

  Bytes GetBytes(std::string_view text) const;
  std::string GetString(std::span<const std::uint8_t> bytes) const;

  bool operator==(const Encoding& other) const { return kind_ == other.kind_; }

 private:
  explicit Encoding(Kind kind) : kind_(kind) {}
  Kind kind_;
};

}  // namespace Pellory::RcxCrypto
