#include "shell/crypto/ThreeRCX.h"

#include "shell/crypto/KeyBox.h"

namespace Pellory::RcxCrypto {

using detail::checkData;

ThreeRCX::ThreeRCX(std::string_view pass) : ThreeRCX(pass, Encoding::UTF8()) {}

ThreeRCX::ThreeRCX(std::string_view pass, const Encoding& encoding) : rcx_(pass, encoding) {}

ThreeRCX::ThreeRCX(std::span<const std::uint8_t> pass, const Encoding& encoding) : rcx_(pass, encoding) {}

// Each pass undoes itself and the sequence reads the same backwards, so a second run peels the
// passes off in turn; changing one direction would break that. For a single byte Asc and Desc
// coincide, so the first two passes cancel and one RCX pass remains.
Bytes ThreeRCX::run(Bytes b) const {
  const auto& box = rcx_.keybox();
  RCX::Apply(box, b.data(), b.data(), b.size(), OrderType::Asc);
  RCX::Apply(box, b.data(), b.data(), b.size(), OrderType::Desc);
  RCX::Apply(box, b.data(), b.data(), b.size(), OrderType::Asc);
  return b;
}

Bytes ThreeRCX::Encrypt(std::string_view data) const { return Encrypt(data, rcx_.encoding()); }

Bytes ThreeRCX::Encrypt(std::string_view data, const Encoding& encoding) const {
  checkData(data.size());
  return run(encoding.GetBytes(data));
}

Bytes ThreeRCX::Encrypt(std::span<const std::uint8_t> data) const {
  checkData(data.size());
  // Copies the input because run overwrites its buffer, leaving the caller's bytes unchanged.
  return run(Bytes(data.begin(), data.end()));
}

}  // namespace Pellory::RcxCrypto
