// The lenient Base64 reader on any text: bytes or a FormatError, nothing else; whatever it
// reads, both writers write in a form it reads back to the same bytes; and any bytes survive
// writing and reading.

#include <span>
#include <string>

#include "shell/crypto/Base64.h"
#include "shell/crypto/FormatError.h"
#include "support/FuzzSupport.h"

using Pellory::RcxCrypto::Base64;
using Pellory::RcxCrypto::Bytes;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> raw(data, size);
  FUZZ_CHECK(Base64::FromBase64String(Base64::ToBase64String(raw)) == Bytes(raw.begin(), raw.end()));
  FUZZ_CHECK(Base64::FromBase64ForUrlString(Base64::ToBase64ForUrlString(raw)) == Bytes(raw.begin(), raw.end()));

  Bytes decoded;
  try {
    decoded = Base64::FromBase64ForUrlString(fuzz::asText(data, size));
  } catch (const Pellory::RcxCrypto::FormatError&) {
    return 0;
  }
  FUZZ_CHECK(decoded.size() <= size / 4 * 3 + 2);
  const std::string standard = Base64::ToBase64String(decoded);
  const std::string urlSafe = Base64::ToBase64ForUrlString(decoded);
  FUZZ_CHECK(Base64::FromBase64String(standard) == decoded);
  FUZZ_CHECK(Base64::FromBase64ForUrlString(urlSafe) == decoded);
  FUZZ_CHECK(urlSafe.find_first_of("+/=") == std::string::npos);
  return 0;
}
