/*
 * Turns bytes into hexadecimal digits and parses such text back, though text that a limit has cut
 * short ends in dots, which the parser refuses.
 */
#include "devserver/Hex.h"

namespace devserver {

std::string toHex(std::span<const std::uint8_t> bytes, std::size_t limit) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const std::size_t n = limit && bytes.size() > limit ? limit : bytes.size();
  std::string out;
  out.reserve(n * 2 + 3);
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 15]);
  }
  if (n < bytes.size()) out += "...";
  return out;
}

std::optional<std::vector<std::uint8_t>> fromHex(std::string_view text) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::vector<std::uint8_t> out;
  std::size_t i = 0;
  while (i < text.size()) {
    // Spaces are skipped between pairs alone: "0a 1b" gives 10 and 27, while "0 a1" fails because
    // the space falls in the place of a low digit.
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) return std::nullopt;
    const int hi = digit(text[i]), lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(std::uint8_t(hi * 16 + lo));
    i += 2;
  }
  return out;
}

}  // namespace devserver
