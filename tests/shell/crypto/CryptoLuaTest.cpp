// The script cipher and RSA as scripts call them.

#include <gtest/gtest.h>

#include "engine/lua/LuaEnv.h"
#include "engine/lua/Publish.h"
#include "shell/crypto/EncryptionCreator.h"
#include "shell/crypto/RSAHelper.h"
#include "shell/crypto/lua_crypto.h"
#include "support/TestSettings.h"

namespace {

// Runs script snippets against the published crypto functions and compares what they return with
// the same operations called straight from C++. The settings member stands before the environment,
// so the password and keys are installed by the time the constructor body publishes the functions.
// Refusals are caught inside the script with pcall and come back as plain values.
class CryptoLuaTest : public ::testing::Test {
 protected:
  CryptoLuaTest() {
    engine::lua::Publisher lua(env);
    shell::publishCrypto(lua);
  }
  cryptotest::ScopedSettings settings;
  engine::lua::LuaEnv env;
};

TEST_F(CryptoLuaTest, TheScriptCipherRoundTripsAndRefusesWhatItCannotRead) {
  auto r = env.doString(R"(
    local secret = EncryptionCreator.GetEncryptBytes('print("héllo")')
    local okEmpty, emptyError = pcall(EncryptionCreator.GetEncryptBytes, '')
    local okStray, strayError = pcall(EncryptionCreator.DeEncryptCode, 'abcde')
    return secret, EncryptionCreator.DeEncryptCode(secret), okEmpty, emptyError, okStray, strayError
  )", "t");
  EXPECT_EQ(r.at(0).as<std::string>(), shell::EncryptionCreator::GetEncryptBytes("print(\"héllo\")"));
  EXPECT_EQ(r.at(1).as<std::string>(), "print(\"héllo\")");
  EXPECT_FALSE(r.at(2).as<bool>());
  EXPECT_NE(r.at(3).as<std::string>().find("(Parameter 'data')"), std::string::npos) << r.at(3).as<std::string>();
  // Five characters leave one over after a group of four, and one base64 character carries only 6
  // bits, less than a byte.
  EXPECT_FALSE(r.at(4).as<bool>());
}

TEST_F(CryptoLuaTest, RsaTakesTextsAndByteStrings) {
  auto sealed = shell::RSAHelper::EncryptWithKey("reward:42", cryptotest::testKeys().client.publicKeyXml);
  // Built from iterators so that zero bytes inside the cipher block do not cut the string short.
  env.setGlobal("sealed", std::string(sealed.begin(), sealed.end()));
  auto r = env.doString(R"(
    local out = RSAHelper.RSAEncrypt('for the server')
    local okLong, longError = pcall(RSAHelper.RSAEncrypt, string.rep('a', 118))
    return #out, out, RSAHelper.RSADecrypt(sealed), okLong
  )", "t");
  // A 1024-bit key gives a block of 1024 / 8 = 128 bytes, and # counts bytes, so this also shows
  // that nothing was re-encoded on the way.
  EXPECT_EQ(r.at(0).as<int>(), 128);
  const auto bytes = r.at(1).as<std::vector<std::uint8_t>>();
  EXPECT_EQ(shell::RSAHelper::DecryptWithKey(bytes, cryptotest::testKeys().server.privateKeyXml), "for the server");
  EXPECT_EQ(r.at(2).as<std::string>(), "reward:42");
  // 118 bytes is one more than a 128-byte block can hold beside its padding.
  EXPECT_FALSE(r.at(3).as<bool>());
}

}  // namespace
