#include "shell/crypto/RSAHelper.h"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <memory>

#include "shell/core/BuildSettings.h"
#include "shell/crypto/CryptoError.h"
#include "shell/crypto/Encoding.h"
#include "shell/crypto/RSAKeyXml.h"

namespace shell {

namespace {

using Pellory::RcxCrypto::Bytes;
using CtxPtr = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;

// The reasons OpenSSL queued for the last failure, joined; empties the queue.
std::string openSslReason() {
  // ERR_get_error removes the oldest entry and returns 0 once the queue is empty, which ends the
  // loop. Several reasons come out in the order they were raised, parted by semicolons.
  std::string reason;
  char buf[256];
  while (unsigned long code = ERR_get_error()) {
    ERR_error_string_n(code, buf, sizeof buf);
    if (!reason.empty()) reason += "; ";
    reason += buf;
  }
  return reason.empty() ? "no reason given" : reason;
}

[[noreturn]] void fail(const std::string& what) { throw CryptoError(what + " (" + openSslReason() + ")"); }

// The null arguments select OpenSSL's default library context and no property query. `what` names
// the operation and only serves the error message.
CtxPtr contextOf(EVP_PKEY* key, const char* what) {
  CtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr), &EVP_PKEY_CTX_free);
  if (!ctx) fail(std::string(what) + ": cannot create the RSA context");
  return ctx;
}

}  // namespace

std::string RSAHelper::sendKey() { return BuildSettings::Current()->rsaSendKey; }

std::string RSAHelper::reciveKey() { return BuildSettings::Current()->rsaReceiveKey; }

Bytes RSAHelper::RSAEncrypt(std::string_view content) {
  return EncryptWithKey(content, BuildSettings::Current()->rsaSendKey);
}

std::string RSAHelper::RSADecrypt(std::span<const std::uint8_t> content) {
  return DecryptWithKey(content, BuildSettings::Current()->rsaReceiveKey);
}

// Only the modulus and exponent are read, so XML that also holds the private elements works too.
// The UTF-8 bytes must fit one block, as longer text is not split.
Bytes RSAHelper::EncryptWithKey(std::string_view content, std::string_view publicKeyXml) {
  ERR_clear_error();
  const auto key = RSAKeyXml::Read(publicKeyXml, false, "RSAEncrypt: the send key");
  const std::size_t modulusBytes = std::size_t(EVP_PKEY_get_size(key.get()));
  const Bytes plain = Pellory::RcxCrypto::Encoding::UTF8().GetBytes(content);
  // Counts encoded bytes, not characters: a 1024-bit key has 128 modulus bytes and takes 128 - 11
  // = 117, so 60 two-byte characters are already too many.
  if (plain.size() > MaxPlainBytes(modulusBytes))
    throw CryptoError("RSAEncrypt: the text is " + std::to_string(plain.size()) + " bytes in UTF-8; a " +
                      std::to_string(modulusBytes * 8) + "-bit key takes at most " +
                      std::to_string(MaxPlainBytes(modulusBytes)));
  auto ctx = contextOf(key.get(), "RSAEncrypt");
  // The padding can be set only after the init call has chosen the operation. These functions
  // report failure as 0 or a negative number, hence the comparison with 1.
  if (EVP_PKEY_encrypt_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
    fail("RSAEncrypt: cannot set up PKCS #1 v1.5 encryption");
  std::size_t outLen = 0;
  // With a null output the call only reports the buffer size needed. The second call reads outLen
  // as the room available and overwrites it with the length written.
  if (EVP_PKEY_encrypt(ctx.get(), nullptr, &outLen, plain.data(), plain.size()) != 1)
    fail("RSAEncrypt: encryption failed");
  Bytes out(outLen);
  if (EVP_PKEY_encrypt(ctx.get(), out.data(), &outLen, plain.data(), plain.size()) != 1)
    fail("RSAEncrypt: encryption failed");
  out.resize(outLen);
  return out;
}

std::string RSAHelper::DecryptWithKey(std::span<const std::uint8_t> content, std::string_view privateKeyXml) {
  ERR_clear_error();
  const auto key = RSAKeyXml::Read(privateKeyXml, true, "RSADecrypt: the receive key");
  const std::size_t modulusBytes = std::size_t(EVP_PKEY_get_size(key.get()));
  // The input has to be a single whole block, 128 bytes for a 1024-bit key; shorter or longer data
  // is refused before OpenSSL sees it.
  if (content.size() != modulusBytes)
    throw CryptoError("RSADecrypt: the data is " + std::to_string(content.size()) + " bytes; a " +
                      std::to_string(modulusBytes * 8) + "-bit key deciphers blocks of exactly " +
                      std::to_string(modulusBytes));
  auto ctx = contextOf(key.get(), "RSADecrypt");
  if (EVP_PKEY_decrypt_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
    fail("RSADecrypt: cannot set up PKCS #1 v1.5 decryption");
#ifdef OSSL_ASYM_CIPHER_PARAM_IMPLICIT_REJECTION
  // Newer OpenSSL answers bad padding with random bytes; callers here need to see the failure.
  // The private key ships inside every client, so a padding oracle on it reveals nothing new.
  unsigned int implicitRejection = 0;
  // The parameter entry points at implicitRejection instead of holding its value, so the variable
  // must live until the set call. The end entry closes the list. This belongs after the decrypt
  // init and before the first decrypt call.
  OSSL_PARAM params[] = {OSSL_PARAM_construct_uint(OSSL_ASYM_CIPHER_PARAM_IMPLICIT_REJECTION, &implicitRejection),
                         OSSL_PARAM_construct_end()};
  EVP_PKEY_CTX_set_params(ctx.get(), params);
#endif
  std::size_t outLen = 0;
  if (EVP_PKEY_decrypt(ctx.get(), nullptr, &outLen, content.data(), content.size()) != 1)
    fail("RSADecrypt: decryption failed");
  Bytes out(outLen);
  if (EVP_PKEY_decrypt(ctx.get(), out.data(), &outLen, content.data(), content.size()) != 1)
    fail("RSADecrypt: the data does not decipher under the receive key (wrong key or bad padding)");
  // The size query gives an upper bound, and only the real decryption knows the text length. A
  // 5-byte text in a 128-byte block needs this cut, or the string would carry trailing zero bytes.
  out.resize(outLen);
  return Pellory::RcxCrypto::Encoding::UTF8().GetString(out);
}

Bytes RSAHelper::SignWithKey(std::string_view content, std::string_view privateKeyXml) {
  const std::string_view parts[] = {content};
  return SignWithKey(parts, privateKeyXml);
}

bool RSAHelper::VerifyWithKey(std::string_view content, std::span<const std::uint8_t> signature,
                              std::string_view publicKeyXml) {
  const std::string_view parts[] = {content};
  return VerifyWithKey(parts, signature, publicKeyXml);
}

Bytes RSAHelper::SignWithKey(std::span<const std::string_view> parts, std::string_view privateKeyXml) {
  ERR_clear_error();
  const auto key = RSAKeyXml::Read(privateKeyXml, true, "SignWithKey: the signing key");
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  EVP_PKEY_CTX* pctx = nullptr;  // owned by md
  if (!md || EVP_DigestSignInit(md.get(), &pctx, EVP_sha256(), nullptr, key.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1)
    fail("SignWithKey: cannot set up RSA-SHA256 signing");
  for (const std::string_view part : parts)
    if (EVP_DigestSignUpdate(md.get(), part.data(), part.size()) != 1) fail("SignWithKey: signing failed");
  std::size_t outLen = 0;
  if (EVP_DigestSignFinal(md.get(), nullptr, &outLen) != 1) fail("SignWithKey: signing failed");
  Bytes out(outLen);
  if (EVP_DigestSignFinal(md.get(), out.data(), &outLen) != 1) fail("SignWithKey: signing failed");
  out.resize(outLen);
  return out;
}

bool RSAHelper::VerifyWithKey(std::span<const std::string_view> parts, std::span<const std::uint8_t> signature,
                              std::string_view publicKeyXml) {
  ERR_clear_error();
  const auto key = RSAKeyXml::Read(publicKeyXml, false, "VerifyWithKey: the verifying key");
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  EVP_PKEY_CTX* pctx = nullptr;  // owned by md
  if (!md || EVP_DigestVerifyInit(md.get(), &pctx, EVP_sha256(), nullptr, key.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1)
    fail("VerifyWithKey: cannot set up RSA-SHA256 verification");
  bool hashed = true;
  for (const std::string_view part : parts) hashed = hashed && EVP_DigestVerifyUpdate(md.get(), part.data(), part.size()) == 1;
  const int ok = hashed ? EVP_DigestVerifyFinal(md.get(), signature.data(), signature.size()) : 0;
  // Anything but 1 is a signature that does not hold; the reasons queued for it are dropped.
  ERR_clear_error();
  return ok == 1;
}

RSAKeyPair RSAHelper::GenerateKeyPair(int bits) {
  ERR_clear_error();
  // Sizes outside 512 to 16384 bits are turned down before any OpenSSL work.
  if (bits < 512 || bits > 16384) throw CryptoError("GenerateKeyPair: " + std::to_string(bits) + " bits is not a usable size");
  CtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr), &EVP_PKEY_CTX_free);
  if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), bits) != 1)
    fail("GenerateKeyPair: cannot set up key generation");
  EVP_PKEY* raw = nullptr;
  if (EVP_PKEY_generate(ctx.get(), &raw) != 1) fail("GenerateKeyPair: key generation failed");
  // Takes ownership at once, so the key is freed even if writing either XML form throws.
  EvpPkeyPtr key(raw);
  return {RSAKeyXml::WritePublic(key.get()), RSAKeyXml::WritePrivate(key.get())};
}

}  // namespace shell
