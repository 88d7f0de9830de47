// The manifest's signature file from any text: a reason to refuse, never an exception and never
// an acceptance, since no text made without the private key can vouch for the manifest.

#include <string>

#include "shell/crypto/RSAHelper.h"
#include "shell/download/ManifestSignature.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quietEngine();
  static const shell::RSAKeyPair keys = shell::RSAHelper::GenerateKeyPair(1024);
  static const std::string manifest = R"({"assetsList":[]})";
  const auto text = fuzz::asText(data, size);
  FUZZ_CHECK(!shell::manifestsig::Verify(text, manifest, "1.0.1", keys.publicKeyXml));
  return 0;
}
