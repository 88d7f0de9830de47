// The script cipher under the build's password.

#include <gtest/gtest.h>

#include "engine/core/Errors.h"
#include "shell/crypto/ArgumentNullError.h"
#include "shell/crypto/Base64.h"
#include "shell/crypto/EncryptionCreator.h"
#include "shell/crypto/FormatError.h"
#include "shell/crypto/RCX.h"
#include "support/TestSettings.h"

using shell::EncryptionCreator;
using namespace Pellory::RcxCrypto;

// Takes script text through the cipher and back: UTF-8 bytes go through RCX in Asc order and come
// out as URL-safe base64, and deciphering reverses those steps. The password comes from the
// installed build settings unless the caller passes one, so each test either installs settings for
// its scope or checks the refusal without them.
TEST(EncryptionCreatorTest, RoundTripsAnyTextIncludingNonAscii) {
  cryptotest::ScopedSettings settings;
  EXPECT_EQ(EncryptionCreator::papssWord(), cryptotest::kTestPassword);
  std::string longText;
  // Each round adds 2 + 3 + 1 bytes, 18000 in all, so the cipher's 256-step key index wraps many
  // times over multi-byte characters.
  for (int i = 0; i < 3000; ++i) longText += "é漢 ";
  for (const std::string& text : {std::string("x"), std::string("local t = {}\nreturn t\n"),
                                  std::string("-- 日本語のコメント\nprint('ünïcødé ✓ 🎮')"), longText}) {
    const std::string secret = EncryptionCreator::GetEncryptBytes(text);
    EXPECT_EQ(secret.find_first_of("+/="), std::string::npos);
    EXPECT_EQ(EncryptionCreator::DeEncryptCode(secret), text);
  }
}

TEST(EncryptionCreatorTest, IsUrlBase64OfRcxAsc) {
  cryptotest::ScopedSettings settings;
  const std::string text = "print('hello')";
  const auto expected = Base64::ToBase64ForUrlString(RCX::Encrypt(text, cryptotest::kTestPassword, OrderType::Asc));
  EXPECT_EQ(EncryptionCreator::GetEncryptBytes(text), expected);
  // The reader is lenient: the standard alphabet with line breaks deciphers too.
  std::string standard = Base64::ToBase64String(RCX::Encrypt(text, cryptotest::kTestPassword, OrderType::Asc));
  // The break falls after the first complete group of four characters.
  standard.insert(4, "\n");
  EXPECT_EQ(EncryptionCreator::DeEncryptCode(standard), text);
}

TEST(EncryptionCreatorTest, FailuresAreTheCiphersErrors) {
  cryptotest::ScopedSettings settings;
  EXPECT_THROW(EncryptionCreator::GetEncryptBytes(""), ArgumentNullError);
  // Padding and a line break hold no data, so the cipher is handed empty input and refuses it as
  // it does empty text.
  EXPECT_THROW(EncryptionCreator::DeEncryptCode("=\n"), ArgumentNullError);
  EXPECT_THROW(EncryptionCreator::DeEncryptCode("abcde"), FormatError);
  // A wrong password gives other text; bytes that are not UTF-8 read as replacement characters.
  const std::string secret = EncryptionCreator::GetEncryptBytes("some script text");
  // The cipher carries no integrity check, so a wrong password cannot be detected here and raises
  // no error.
  EXPECT_NE(EncryptionCreator::DeEncryptCode(secret, "another password"), "some script text");
  const std::string garbage = EncryptionCreator::DeEncryptCode(Base64::ToBase64ForUrlString(
      RCX::Encrypt(Bytes{0xFF, 0x41}, cryptotest::kTestPassword, OrderType::Asc)));
  // 0xFF can never occur in UTF-8 and becomes U+FFFD, the bytes EF BF BD, while the valid 0x41
  // after it survives. The literal is split because A is a hex digit and would otherwise join the
  // \xBD escape.
  EXPECT_EQ(garbage, "\xEF\xBF\xBD" "A");
}

TEST(EncryptionCreatorTest, WithoutSettingsItRefusesClearly) {
  // Install hands back the settings it replaces, and they are put back below so that later tests
  // see them.
  auto previous = shell::BuildSettings::Install(nullptr);
  EXPECT_THROW(EncryptionCreator::GetEncryptBytes("x"), engine::InvalidOperationError);
  shell::BuildSettings::Install(previous);
}
