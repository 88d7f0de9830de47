// EncryptionCreator for scripts: the two directions of the script cipher.

#include "engine/lua/Publish.h"
#include "shell/crypto/EncryptionCreator.h"

namespace shell {

// Text spells out the one-argument signature, so select picks, from each overloaded pair, the form
// that takes its password from the build settings. The two-argument forms, where the caller gives
// the password, are not published to scripts.
void publishEncryptionCreator(engine::lua::Publisher& lua) {
  using engine::lua::select;
  using Text = std::string(std::string_view);
  lua.publish<EncryptionCreator>("EncryptionCreator", "The script cipher: RCX under the build's script password, as URL-safe Base64.")
      .staticMethod("GetEncryptBytes", select<Text>(&EncryptionCreator::GetEncryptBytes),
                    "Enciphers a non-empty text into URL-safe Base64.", {"whiteStr"})
      .staticMethod("DeEncryptCode", select<Text>(&EncryptionCreator::DeEncryptCode),
                    "Deciphers URL-safe (or standard) Base64 back into the UTF-8 text.", {"secretStr"});
}

}  // namespace shell
