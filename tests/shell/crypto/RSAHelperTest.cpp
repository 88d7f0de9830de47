// RSA with keys in the XML form: round trips, the size limit, random padding, refusals.

#include <gtest/gtest.h>

#include "shell/crypto/CryptoError.h"
#include "shell/crypto/RSAHelper.h"
#include "support/TestSettings.h"

using shell::CryptoError;
using shell::RSAHelper;

TEST(RSAHelperTest, ServerBoundTextsDecipherWithTheServersPrivateKey) {
  cryptotest::ScopedSettings settings;
  const std::string text = "login token ✓";
  const auto a = RSAHelper::RSAEncrypt(text);
  const auto b = RSAHelper::RSAEncrypt(text);
  EXPECT_EQ(a.size(), 128u);
  EXPECT_EQ(b.size(), 128u);
  EXPECT_NE(a, b);  // random padding
  EXPECT_EQ(RSAHelper::DecryptWithKey(a, cryptotest::testKeys().server.privateKeyXml), text);
  EXPECT_EQ(RSAHelper::DecryptWithKey(b, cryptotest::testKeys().server.privateKeyXml), text);
}

TEST(RSAHelperTest, ClientBoundTextsDecipherWithTheReceiveKey) {
  cryptotest::ScopedSettings settings;
  const auto sealed = RSAHelper::EncryptWithKey("reward:42", cryptotest::testKeys().client.publicKeyXml);
  EXPECT_EQ(RSAHelper::RSADecrypt(sealed), "reward:42");
  EXPECT_EQ(RSAHelper::RSADecrypt(RSAHelper::EncryptWithKey("", cryptotest::testKeys().client.publicKeyXml)), "");
}

TEST(RSAHelperTest, At117BytesTheLimitHolds) {
  cryptotest::ScopedSettings settings;
  const std::string fits(117, 'a');
  EXPECT_EQ(RSAHelper::DecryptWithKey(RSAHelper::RSAEncrypt(fits), cryptotest::testKeys().server.privateKeyXml), fits);
  EXPECT_THROW(RSAHelper::RSAEncrypt(std::string(118, 'a')), CryptoError);
  // The limit counts UTF-8 bytes: 59 two-byte characters are 118 bytes.
  std::string wide;
  for (int i = 0; i < 59; ++i) wide += "é";
  EXPECT_THROW(RSAHelper::RSAEncrypt(wide), CryptoError);
}

TEST(RSAHelperTest, RefusalsAreClearErrors) {
  cryptotest::ScopedSettings settings;
  const auto& keys = cryptotest::testKeys();
  const auto sealed = RSAHelper::RSAEncrypt("for the server");
  // Another key pair's private key: bad padding.
  EXPECT_THROW(RSAHelper::RSADecrypt(sealed), CryptoError);
  // A block of the wrong length.
  EXPECT_THROW(RSAHelper::RSADecrypt(std::vector<std::uint8_t>(127, 1)), CryptoError);
  // A public key where a private one is needed, and keys that are not keys.
  try {
    RSAHelper::DecryptWithKey(sealed, keys.server.publicKeyXml);
    ADD_FAILURE();
  } catch (const CryptoError& e) {
    EXPECT_NE(std::string(e.what()).find("private key is needed"), std::string::npos) << e.what();
  }
  EXPECT_THROW(RSAHelper::EncryptWithKey("x", "<RSAKeyValue><Exponent>AQAB</Exponent></RSAKeyValue>"), CryptoError);
  EXPECT_THROW(RSAHelper::EncryptWithKey("x", "-----BEGIN PUBLIC KEY-----"), CryptoError);
  // Messages never carry key material.
  try {
    RSAHelper::DecryptWithKey(sealed, keys.client.privateKeyXml);
    ADD_FAILURE();
  } catch (const CryptoError& e) {
    const std::string modulus = keys.client.privateKeyXml.substr(22, 40);
    EXPECT_EQ(std::string(e.what()).find(modulus), std::string::npos);
  }
}

TEST(RSAHelperTest, GeneratedKeysHaveTheXmlForm) {
  const auto& pair = cryptotest::testKeys().server;
  EXPECT_TRUE(pair.publicKeyXml.starts_with("<RSAKeyValue><Modulus>"));
  EXPECT_NE(pair.publicKeyXml.find("<Exponent>AQAB</Exponent></RSAKeyValue>"), std::string::npos);
  EXPECT_EQ(pair.publicKeyXml.find("<D>"), std::string::npos);
  for (const char* e : {"<P>", "<Q>", "<DP>", "<DQ>", "<InverseQ>", "<D>"})
    EXPECT_NE(pair.privateKeyXml.find(e), std::string::npos) << e;
  // The private form also serves for enciphering (its public half is used).
  const auto sealed = RSAHelper::EncryptWithKey("both", pair.privateKeyXml);
  EXPECT_EQ(RSAHelper::DecryptWithKey(sealed, pair.privateKeyXml), "both");
}

TEST(RSAHelperTest, SignaturesVerifyOnlyForTheSameBytesUnderTheMatchingKey) {
  const auto& keys = cryptotest::testKeys();
  const std::string text = "enciphered chunk -_ ✓";
  const auto signature = RSAHelper::SignWithKey(text, keys.server.privateKeyXml);
  EXPECT_EQ(signature.size(), 128u);
  EXPECT_EQ(RSAHelper::SignWithKey(text, keys.server.privateKeyXml), signature);  // deterministic padding
  EXPECT_TRUE(RSAHelper::VerifyWithKey(text, signature, keys.server.publicKeyXml));
  EXPECT_FALSE(RSAHelper::VerifyWithKey(text + " ", signature, keys.server.publicKeyXml));
  EXPECT_FALSE(RSAHelper::VerifyWithKey(text, signature, keys.client.publicKeyXml));
  auto flipped = signature;
  flipped[60] ^= 1;
  EXPECT_FALSE(RSAHelper::VerifyWithKey(text, flipped, keys.server.publicKeyXml));
  EXPECT_FALSE(RSAHelper::VerifyWithKey(text, std::vector<std::uint8_t>(3, 7), keys.server.publicKeyXml));
  EXPECT_FALSE(RSAHelper::VerifyWithKey(text, {}, keys.server.publicKeyXml));
  // Signing needs the private half; an unusable key is an error, not a failed check.
  EXPECT_THROW(RSAHelper::SignWithKey(text, keys.server.publicKeyXml), CryptoError);
  EXPECT_THROW(RSAHelper::VerifyWithKey(text, signature, "<RSAKeyValue></RSAKeyValue>"), CryptoError);
}
