#pragma once
// The key schedule shared by RC4 and RCX, and the argument checks of both.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "shell/crypto/ArgumentNullError.h"

namespace Pellory::RcxCrypto::detail {

using KeyBox = std::array<std::uint8_t, 256>;

inline std::span<const std::uint8_t> bytesOf(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

inline void checkData(std::size_t size) {
  if (size == 0) throw ArgumentNullError("data");
}

inline void checkPass(std::size_t size) {
  if (size == 0) throw ArgumentNullError("pass");
}

// S[i] = i; j = (j + S[i] + pass[i mod len]) mod 256; swap. Only the first 256 bytes of a
// longer password take part.
inline KeyBox makeKeyBox(std::span<const std::uint8_t> pass) {
  checkPass(pass.size());
  KeyBox s;
  for (int i = 0; i < 256; ++i) s[i] = std::uint8_t(i);
  std::uint8_t j = 0;
  const std::size_t len = pass.size();
  for (std::size_t i = 0; i < 256; ++i) {
    j = std::uint8_t(j + s[i] + pass[i % len]);
    std::swap(s[i], s[j]);
  }
  return s;
}

}  // namespace Pellory::RcxCrypto::detail
