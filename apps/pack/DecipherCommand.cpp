// shell-pack decipher --settings FILE IN OUT: one enciphered script back to its Lua source.
// The cipher has no integrity check of its own, so the result is checked here: a text cut
// short, random bytes or another password give an error instead of garbage.

#include <memory>

#include "PackCommands.h"
#include "PackFiles.h"
#include "shell/core/BuildSettings.h"
#include "shell/crypto/Base64.h"
#include "shell/crypto/RCX.h"

namespace pack {

namespace {

using Pellory::RcxCrypto::Base64;
using Pellory::RcxCrypto::Bytes;
using Pellory::RcxCrypto::OrderType;
using Pellory::RcxCrypto::RCX;

// The value of a character of either Base64 alphabet, or -1 for one the reader skips.
int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

// Our encoder leaves the spare bits of a last partial group zero; set ones mean the text
// was cut inside a group.
bool endsOnAByte(std::string_view text) {
  std::size_t count = 0;
  int last = 0;
  for (char c : text)
    if (const int v = sextet(c); v >= 0) {
      ++count;
      last = v;
    }
  if (count % 4 == 2) return (last & 0x0F) == 0;
  if (count % 4 == 3) return (last & 0x03) == 0;
  return true;
}

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or code points
// above U+10FFFF.
bool isUtf8(const Bytes& b) {
  for (std::size_t i = 0; i < b.size();) {
    const unsigned c = b[i];
    std::size_t len = 0;
    unsigned lo = 0x80, hi = 0xBF;  // bounds of the second byte
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (i + len > b.size() || b[i + 1] < lo || b[i + 1] > hi) return false;
    for (std::size_t k = 2; k < len; ++k)
      if (b[i + k] < 0x80 || b[i + k] > 0xBF) return false;
    i += len;
  }
  return true;
}

}  // namespace

void addDecipherCommand(CLI::App& app) {
  struct Options {
    std::string settings, in, out;
  };
  auto o = std::make_shared<Options>();
  auto* cmd = app.add_subcommand("decipher", "Decipher one enciphered script back to its Lua source");
  addSettingsOption(cmd, o->settings);
  cmd->add_option("IN", o->in, "The enciphered file")->required()->check(CLI::ExistingFile);
  cmd->add_option("OUT", o->out, "The Lua source to write")->required();
  cmd->callback([o] {
    loadSettings(o->settings);
    const std::string text = readWholeFile(o->in);
    const std::string notScript = "'" + o->in + "' is not an enciphered script: ";
    Bytes bytes;
    try {
      bytes = Base64::FromBase64ForUrlString(text);
    } catch (const std::exception& e) {
      throw PackError(notScript + e.what());
    }
    if (bytes.empty()) throw PackError(notScript + "it holds no Base64 text");
    if (!endsOnAByte(text)) throw PackError(notScript + "its text is cut short or damaged at the end");
    const Bytes source =
        RCX::Encrypt(bytes, shell::BuildSettings::Current()->scriptPassword, OrderType::Asc);
    if (!isUtf8(source))
      throw PackError("'" + o->in +
                      "' does not decipher to UTF-8 text: it is not a script enciphered with this password, or it "
                      "is damaged");
    writeWholeFile(o->out, std::string_view(reinterpret_cast<const char*>(source.data()), source.size()));
  });
}

}  // namespace pack
