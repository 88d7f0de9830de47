#pragma once
// Valid build settings for tests, with key pairs made once per test run.

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "shell/core/BuildSettings.h"
#include "shell/crypto/RSAHelper.h"

namespace cryptotest {

struct TestKeys {
  shell::RSAKeyPair server;  // its public half is the send key
  shell::RSAKeyPair client;  // its private half is the receive key
};

inline const TestKeys& testKeys() {
  static const TestKeys keys{shell::RSAHelper::GenerateKeyPair(1024), shell::RSAHelper::GenerateKeyPair(1024)};
  return keys;
}

inline const std::string kTestPassword = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!";

inline nlohmann::json validSettingsJson() {
  return {{"_comment", "test values"},
          {"scriptPassword", kTestPassword},
          {"rsaSendKey", testKeys().server.publicKeyXml},
          {"rsaReceiveKey", testKeys().client.privateKeyXml},
          {"umengAndroidKey", "0123456789abcdef01234567"},
          {"talkingDataAppId", "0123456789ABCDEF0123456789ABCDEF"},
          {"customAnalyticsUrl", "http://127.0.0.1:9/analytics"}};
}

// Installs settings for the life of the object and puts the previous ones back.
class ScopedSettings {
 public:
  explicit ScopedSettings(const nlohmann::json& json = validSettingsJson()) {
    auto result = shell::BuildSettings::Parse(json.dump());
    previous_ = shell::BuildSettings::Install(result.settings);
  }
  ~ScopedSettings() { shell::BuildSettings::Install(previous_); }

 private:
  std::shared_ptr<const shell::BuildSettings> previous_;
};

}  // namespace cryptotest
