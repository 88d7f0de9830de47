/*
 * Converts bytes to Base64 and back. The URL-safe writer runs the standard one and then rewrites
 * its output, and both readers are the same loop, driven by a 256-entry table built at compile
 * time. That loop gathers four kept characters into 24 bits, emits three bytes and starts again,
 * then settles a short last group after the input ends.
 */
#include "shell/crypto/Base64.h"

#include <array>

#include "shell/crypto/FormatError.h"

namespace Pellory::RcxCrypto {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Six-bit value of every character the lenient reader keeps, -1 for the ones it drops.
constexpr std::array<std::int8_t, 256> makeTable() {
  std::array<std::int8_t, 256> t{};
  // Zero is the value of 'A', so the table is filled with -1 first; otherwise dropped characters
  // would decode as 'A'.
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[std::uint8_t(kAlphabet[i])] = std::int8_t(i);
  // The URL-safe pair shares 62 and 63 with '+' and '/', so both alphabets can even be mixed in
  // one text.
  t[std::uint8_t('-')] = 62;
  t[std::uint8_t('_')] = 63;
  return t;
}
constexpr auto kTable = makeTable();

}  // namespace

std::string Base64::ToBase64String(std::span<const std::uint8_t> input) {
  std::string out;
  out.reserve((input.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= input.size(); i += 3) {
    const std::uint32_t v = (std::uint32_t(input[i]) << 16) | (std::uint32_t(input[i + 1]) << 8) | input[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  const std::size_t rest = input.size() - i;
  if (rest == 1) {
    const std::uint32_t v = std::uint32_t(input[i]) << 16;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    const std::uint32_t v = (std::uint32_t(input[i]) << 16) | (std::uint32_t(input[i + 1]) << 8);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

Bytes Base64::FromBase64String(std::string_view base64) { return FromBase64ForUrlString(base64); }

std::string Base64::ToBase64ForUrlString(std::span<const std::uint8_t> input) {
  std::string s = ToBase64String(input);
  while (!s.empty() && s.back() == '=') s.pop_back();
  for (auto& c : s) {
    if (c == '+') c = '-';
    else if (c == '/') c = '_';
  }
  return s;
}

Bytes Base64::FromBase64ForUrlString(std::string_view base64ForUrlInput) {
  Bytes out;
  out.reserve(base64ForUrlInput.size() / 4 * 3 + 3);
  std::uint32_t acc = 0;
  int count = 0;
  for (unsigned char c : base64ForUrlInput) {
    const int v = kTable[c];
    // '=' is dropped here too, so padding does not end the text, and only kept characters advance
    // the count.
    if (v < 0) continue;
    acc = (acc << 6) | std::uint32_t(v);
    if (++count == 4) {
      out.push_back(std::uint8_t(acc >> 16));
      out.push_back(std::uint8_t(acc >> 8));
      out.push_back(std::uint8_t(acc));
      acc = 0;
      count = 0;
    }
  }
  // The padding the reader adds: two kept characters make one byte, three make two.
  if (count == 1)
    throw FormatError("The input is not a valid Base-64 string: one character too many after the last full group");
  // Two characters carry 12 bits, of which the low four are discarded: "TQ" gives 19 and 16, so
  // acc is 1232 and 1232 >> 4 is 77, the byte 'M'.
  if (count == 2) {
    out.push_back(std::uint8_t(acc >> 4));
  } else if (count == 3) {
    out.push_back(std::uint8_t(acc >> 10));
    out.push_back(std::uint8_t(acc >> 2));
  }
  return out;
}

}  // namespace Pellory::RcxCrypto
