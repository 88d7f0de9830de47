// The script decipher on any text (a script file or a hotfix chunk as it arrives): a text or
// one of the two documented errors. What it reads is valid UTF-8, and enciphering it again
// deciphers to the same text.

#include <string>

#include "shell/crypto/ArgumentNullError.h"
#include "shell/crypto/EncryptionCreator.h"
#include "shell/crypto/FormatError.h"
#include "support/FuzzSupport.h"

namespace {
// A password of the build settings' shape (63 printable characters); any would do.
constexpr std::string_view kPassword = "fuzz-password-0123456789-abcdefghijklmnopqrstuvwxyz-ABCDEFGHIJK";
static_assert(kPassword.size() == 63);
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string plain;
  try {
    plain = shell::EncryptionCreator::DeEncryptCode(fuzz::asText(data, size), kPassword);
  } catch (const Pellory::RcxCrypto::ArgumentNullError&) {
    return 0;  // no bytes after decoding
  } catch (const Pellory::RcxCrypto::FormatError&) {
    return 0;  // a stray Base64 length
  }
  FUZZ_CHECK(!plain.empty());
  const auto& utf8 = shell::EncryptionCreator::encoding();
  FUZZ_CHECK(utf8.GetString(utf8.GetBytes(plain)) == plain);
  const std::string again = shell::EncryptionCreator::GetEncryptBytes(plain, kPassword);
  FUZZ_CHECK(shell::EncryptionCreator::DeEncryptCode(again, kPassword) == plain);
  return 0;
}
