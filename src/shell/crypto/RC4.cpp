#include "shell/crypto/RC4.h"

#include <bit>
#include <cstring>

#include "shell/crypto/ArgumentNullError.h"
#include "shell/crypto/KeyBox.h"

namespace Pellory::RcxCrypto {

using detail::checkData;
using detail::checkPass;
using detail::makeKeyBox;

RC4::RC4(std::string_view pass) : RC4(pass, Encoding::UTF8()) {}

// Keeps only the address of the encoding, so the encoding must outlive the object.
RC4::RC4(std::string_view pass, const Encoding& encoding) : encoding_(&encoding) {
  checkPass(pass.size());
  const Bytes p = encoding.GetBytes(pass);
  keybox_ = makeKeyBox(p);
}

RC4::RC4(std::span<const std::uint8_t> pass, const Encoding& encoding)
    : keybox_(makeKeyBox(pass)), encoding_(&encoding) {}

void RC4::Apply(const std::array<std::uint8_t, keyLen>& keybox, const std::uint8_t* data, std::uint8_t* out,
                std::size_t n) {
  // Word-sized state entries and eight steps per block, in which i is the block base plus a
  // constant, so only j is carried from step to step; the key stream of a block is gathered
  // into one word and XORed with eight data bytes at once.
  std::uint64_t s[256];
  for (int k = 0; k < 256; ++k) s[k] = keybox[k];
  std::uint64_t j = 0;
  std::size_t k = 0;
  // One RC4 step: advances j, swaps entries i and j and returns the key byte. Both old values are
  // read before either is written, so the swap also holds when i equals j.
  auto step = [&](std::uint64_t& si_ref) -> std::uint64_t {
    const std::uint64_t si = si_ref;
    j = (j + si) & 0xFF;
    const std::uint64_t sj = s[j];
    si_ref = sj;
    s[j] = si;
    return s[(si + sj) & 0xFF];
  };
  constexpr bool little = std::endian::native == std::endian::little;
  for (; k + 8 <= n; k += 8) {
    // i runs over base+1 … base+8; only the last can wrap to 0.
    std::uint64_t* p = s + (k & 0xFF);
    std::uint64_t ks = 0;
    // The first key byte must land on the first data byte in memory: the low end of the word on
    // little-endian machines, the high end on others. k is a multiple of 8, so k & 0xFF is at most
    // 248 and p[7] at most s[255].
    for (int b = 0; b < 7; ++b) ks |= step(p[b + 1]) << (little ? 8 * b : 56 - 8 * b);
    ks |= step(s[(k + 8) & 0xFF]) << (little ? 56 : 0);
    std::uint64_t d;
    std::memcpy(&d, data + k, 8);
    d ^= ks;
    std::memcpy(out + k, &d, 8);
  }
  // Carries on where the blocks stopped: with n = 13 one block covers bytes 0 to 7, then i starts
  // at 8 and the first tail step uses s[9].
  std::uint64_t i = k & 0xFF;
  for (; k < n; ++k) {
    i = (i + 1) & 0xFF;
    out[k] = data[k] ^ std::uint8_t(step(s[i]));
  }
}

Bytes RC4::Encrypt(std::string_view data) const { return Encrypt(data, *encoding_); }

Bytes RC4::Encrypt(std::string_view data, const Encoding& encoding) const {
  checkData(data.size());
  Bytes b = encoding.GetBytes(data);
  Apply(keybox_, b.data(), b.data(), b.size());
  return b;
}

Bytes RC4::Encrypt(std::span<const std::uint8_t> data) const {
  checkData(data.size());
  Bytes out(data.size());
  Apply(keybox_, data.data(), out.data(), data.size());
  return out;
}

Bytes RC4::GetKey(std::span<const std::uint8_t> pass, int kLen) {
  if (kLen < 1 || kLen > keyLen) throw engine::ArgumentError("kLen must be between 1 and 256");
  checkPass(pass.size());
  // The full length takes the constructors' own routine, so the result equals keybox() for the
  // same password bytes.
  if (kLen == keyLen) {
    const auto box = makeKeyBox(pass);
    return Bytes(box.begin(), box.end());
  }
  Bytes s(kLen);
  for (int i = 0; i < kLen; ++i) s[i] = std::uint8_t(i);
  int j = 0;
  for (int i = 0; i < kLen; ++i) {
    // The password repeats when shorter than kLen. For kLen 4 and pass {1, 2}, j runs 1, 3, 2, 0
    // and s ends as 0, 3, 2, 1.
    j = (j + s[i] + pass[std::size_t(i) % pass.size()]) % kLen;
    std::swap(s[i], s[j]);
  }
  return s;
}

}  // namespace Pellory::RcxCrypto
