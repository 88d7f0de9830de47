// RSAHelper for scripts: short texts to and from the game's servers.

#include <cstdint>
#include <vector>

#include "engine/lua/Publish.h"
#include "shell/crypto/RSAHelper.h"

namespace shell {

void publishRSAHelper(engine::lua::Publisher& lua) {
  lua.publish<RSAHelper>("RSAHelper", "RSA with PKCS #1 v1.5 padding under the keys of the build settings.")
      .staticMethod("RSAEncrypt", &RSAHelper::RSAEncrypt,
                    "Enciphers a text of at most 117 UTF-8 bytes for the server: 128 bytes.", {"content"})
      .staticMethod("RSADecrypt",
                    [](const std::vector<std::uint8_t>& content) { return RSAHelper::RSADecrypt(content); },
                    "Deciphers bytes the server enciphered for this client into UTF-8 text.", {"content"});
}

}  // namespace shell
