/*
 * Runs a byte cipher in which each processed byte also reshuffles the key table, so later output
 * depends on earlier data. The constructors reduce a password to a key box, and the Encrypt forms
 * check their input, turn text into bytes and pass the box to Apply. Apply copies the box, so an
 * object can serve many messages. Deciphering needs the same password and the same order, with the
 * enciphered bytes given to a byte form of Encrypt.
 */
#include "shell/crypto/RCX.h"

#include "shell/crypto/KeyBox.h"
#include "shell/crypto/RC4.h"

namespace Pellory::RcxCrypto {

using detail::checkData;
using detail::checkPass;
using detail::makeKeyBox;

RCX::RCX(std::string_view pass) : RCX(pass, Encoding::UTF8()) {}

// The encoding is held by pointer and must outlive the object.
RCX::RCX(std::string_view pass, const Encoding& encoding) : encoding_(&encoding) {
  checkPass(pass.size());
  keybox_ = makeKeyBox(encoding.GetBytes(pass));
}

RCX::RCX(std::span<const std::uint8_t> pass) : RCX(pass, Encoding::UTF8()) {}

RCX::RCX(std::span<const std::uint8_t> pass, const Encoding& encoding)
    : keybox_(makeKeyBox(pass)), encoding_(&encoding) {}

void RCX::Apply(const std::array<std::uint8_t, keyLen>& keybox, const std::uint8_t* data, std::uint8_t* out,
                std::size_t n, OrderType order) {
  std::uint32_t key[256];
  for (int k = 0; k < 256; ++k) key[k] = keybox[k];
  std::uint32_t j = 0;
  const bool desc = order == OrderType::Desc;
  for (std::size_t t = 0; t < n; ++t) {
    // Only the data position follows the order; the table index always counts up from 1. For n =
    // 3, Desc visits bytes 2, 1, 0.
    const std::size_t k = desc ? n - 1 - t : t;
    const std::uint32_t a = key[(t + 1) & 0xFF];
    const std::uint32_t x = data[k];
    // Every table entry is a byte, so y stays below 256 and can index the table. With key[i] = i
    // and j = 0, the first step has a = 1 and turns x = 65 into y = 65 ^ 2 = 67.
    const std::uint32_t y = x ^ key[(a + key[(a + j) & 0xFF]) & 0xFF];
    out[k] = std::uint8_t(y);
    // The swap and the sum treat x and y alike, which makes the cipher its own inverse: feeding in
    // 67 gives 65 back, swaps the same two entries and again leaves j = 1 + 65 + 67 = 133. Both
    // must come after y is computed.
    std::swap(key[x], key[y]);
    j = (j + a + x + y) & 0xFF;
  }
}

Bytes RCX::Encrypt(std::string_view data, OrderType order) const { return Encrypt(data, *encoding_, order); }

Bytes RCX::Encrypt(std::string_view data, const Encoding& encoding, OrderType order) const {
  checkData(data.size());
  Bytes b = encoding.GetBytes(data);
  Apply(keybox_, b.data(), b.data(), b.size(), order);
  return b;
}

Bytes RCX::Encrypt(std::span<const std::uint8_t> data, OrderType order) const {
  checkData(data.size());
  Bytes out(data.size());
  Apply(keybox_, data.data(), out.data(), data.size(), order);
  return out;
}

Bytes RCX::Encrypt(std::string_view data, std::string_view pass, OrderType order) {
  return Encrypt(data, pass, Encoding::UTF8(), order);
}

Bytes RCX::Encrypt(std::string_view data, std::string_view pass, const Encoding& encoding, OrderType order) {
  checkData(data.size());
  checkPass(pass.size());
  return RCX(pass, encoding).Encrypt(data, order);
}

Bytes RCX::Encrypt(std::span<const std::uint8_t> data, std::string_view pass, OrderType order) {
  return Encrypt(data, pass, Encoding::UTF8(), order);
}

Bytes RCX::Encrypt(std::span<const std::uint8_t> data, std::string_view pass, const Encoding& encoding,
                   OrderType order) {
  checkData(data.size());
  checkPass(pass.size());
  return RCX(pass, encoding).Encrypt(data, order);
}

Bytes RCX::Encrypt(std::string_view data, std::span<const std::uint8_t> pass, OrderType order) {
  return Encrypt(data, pass, Encoding::UTF8(), order);
}

// The encoding is used for the data only, since the password is already bytes. Checking here first
// keeps an empty data argument ahead of an empty password.
Bytes RCX::Encrypt(std::string_view data, std::span<const std::uint8_t> pass, const Encoding& encoding,
                   OrderType order) {
  checkData(data.size());
  checkPass(pass.size());
  return RCX(pass, encoding).Encrypt(data, order);
}

Bytes RCX::Encrypt(std::span<const std::uint8_t> data, std::span<const std::uint8_t> pass, OrderType order) {
  checkData(data.size());
  checkPass(pass.size());
  return RCX(pass).Encrypt(data, order);
}

Bytes RCX::GetKey(std::span<const std::uint8_t> pass, int kLen) { return RC4::GetKey(pass, kLen); }

}  // namespace Pellory::RcxCrypto
