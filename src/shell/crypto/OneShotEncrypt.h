#pragma once
// The one-shot Encrypt forms of a cipher keyed by a password that is its own inverse, shared
// by RC4 and ThreeRCX: each derives from OneShotEncrypt<itself> and takes these forms in
// beside its own members with `using OneShotEncrypt<...>::Encrypt;`.
//
// "data" is checked before "pass" (ArgumentNullError for either when empty); the encoding,
// UTF-8 when none is given, turns the text arguments into bytes. The cipher is made from the
// password and the encoding (a constructor for a text and one for a byte password) and runs
// its member Encrypt on the data.

#include <cstdint>
#include <span>
#include <string_view>

#include "shell/crypto/Bytes.h"
#include "shell/crypto/Encoding.h"
#include "shell/crypto/KeyBox.h"

namespace Pellory::RcxCrypto {

template <class Cipher>
class OneShotEncrypt {
 public:
  using Data = std::span<const std::uint8_t>;

  static Bytes Encrypt(std::string_view data, std::string_view pass) { return run(data, pass, Encoding::UTF8()); }
  static Bytes Encrypt(std::string_view data, std::string_view pass, const Encoding& encoding) {
    return run(data, pass, encoding);
  }
  static Bytes Encrypt(Data data, std::string_view pass) { return run(data, pass, Encoding::UTF8()); }
  static Bytes Encrypt(Data data, std::string_view pass, const Encoding& encoding) { return run(data, pass, encoding); }
  static Bytes Encrypt(std::string_view data, Data pass) { return run(data, pass, Encoding::UTF8()); }
  static Bytes Encrypt(std::string_view data, Data pass, const Encoding& encoding) { return run(data, pass, encoding); }
  static Bytes Encrypt(Data data, Data pass) { return run(data, pass, Encoding::UTF8()); }

 private:
  template <class D, class P>
  static Bytes run(D data, P pass, const Encoding& encoding) {
    detail::checkData(data.size());
    detail::checkPass(pass.size());
    return Cipher(pass, encoding).Encrypt(data);
  }
};

}  // namespace Pellory::RcxCrypto
