#pragma once
// ASCII-only text: case folding (names in records and on disk are compared byte for byte apart
// from A-Z, whatever the locale) and bytes as lower-case hex digits (digests as manifests write
// them).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {

inline std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

inline std::string lowerHex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const std::uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

}  // namespace engine
