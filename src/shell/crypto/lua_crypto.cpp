// The crypto room's Lua surface: the script cipher and RSA, one binding file each.

#include "shell/crypto/lua_crypto.h"

namespace shell {

void publishEncryptionCreator(engine::lua::Publisher& lua);  // EncryptionCreator_lua.cpp
void publishRSAHelper(engine::lua::Publisher& lua);          // RSAHelper_lua.cpp

void publishCrypto(engine::lua::Publisher& lua) {
  publishEncryptionCreator(lua);
  publishRSAHelper(lua);
}

}  // namespace shell
