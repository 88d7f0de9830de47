// The build settings file: what it accepts, what it reports, and that values stay out of text.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "shell/core/BuildSettings.h"
#include "shell/crypto/RSAHelper.h"
#include "support/LogCapture.h"
#include "support/Paths.h"
#include "support/TempDir.h"
#include "support/TestSettings.h"

using shell::BuildSettings;

namespace {

// Every entry ends in a newline, so comparing with "text\n" also proves that there is exactly one
// entry.
std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

using testsupport::LogCapture;
using testsupport::sourceDir;

}  // namespace

// Each direction has its own key pair. The client holds the public half for sending and the
// private half for receiving, and a round trip through the demo server's halves shows that both
// pairs match.
TEST(BuildSettingsTest, DemoSettingsAreCompleteAndTheirKeysMatchTheServerHalves) {
  const auto demo = sourceDir() / "demo";
  const auto result = BuildSettings::ReadFile(demo / "build-settings.json");
  ASSERT_TRUE(result.ok()) << joined(result.errors);
  EXPECT_TRUE(result.warnings.empty()) << joined(result.warnings);
  const auto& s = *result.settings;
  // The server side of the demo holds the other halves.
  const std::string serverPrivate = testsupport::readFile(demo / "rsa" / "server-send.private.xml");
  const std::string clientPublic = testsupport::readFile(demo / "rsa" / "client-receive.public.xml");
  EXPECT_EQ(shell::RSAHelper::DecryptWithKey(shell::RSAHelper::EncryptWithKey("hi", s.rsaSendKey), serverPrivate), "hi");
  EXPECT_EQ(shell::RSAHelper::DecryptWithKey(shell::RSAHelper::EncryptWithKey("ho", clientPublic), s.rsaReceiveKey), "ho");
}

// Six keys are broken in different ways and one unknown key is added. Values that could leak carry
// the marker SECRET, so one search over the messages shows whether any was quoted.
TEST(BuildSettingsTest, EveryProblemIsListedByNameWithoutItsValue) {
  const auto& keys = cryptotest::testKeys();
  nlohmann::json json = cryptotest::validSettingsJson();
  json["scriptPassword"] = "SECRET-short";
  json.erase("rsaSendKey");
  json["rsaReceiveKey"] = keys.client.publicKeyXml;  // the public half where the private one belongs
  // The length of 24 is right; the upper-case letters are what gets it refused.
  json["umengAndroidKey"] = "SECRET0123456789ABCDEF01";
  json["talkingDataAppId"] = 42;
  json["customAnalyticsUrl"] = "ftp://SECRET";
  json["rsaSendKeyy"] = "typo";
  const auto result = BuildSettings::Parse(json.dump());
  EXPECT_FALSE(result.ok());
  const std::string errors = joined(result.errors);
  for (const char* key : {"scriptPassword", "rsaSendKey: missing", "rsaReceiveKey", "umengAndroidKey",
                          "talkingDataAppId: must be a string", "customAnalyticsUrl"})
    EXPECT_NE(errors.find(key), std::string::npos) << key << " in\n" << errors;
  // Exactly six, so no fault is reported twice and the unknown key counts only as a warning.
  EXPECT_EQ(result.errors.size(), 6u) << errors;
  EXPECT_EQ(errors.find("SECRET"), std::string::npos) << errors;
  // The opening tags <RSAKeyValue><Modulus> take 22 characters, so this slice is the start of the
  // modulus itself, not markup that a message may legitimately contain.
  EXPECT_EQ(errors.find(keys.client.publicKeyXml.substr(22, 30)), std::string::npos);
  EXPECT_EQ(joined(result.warnings), "rsaSendKeyy: unknown key, ignored\n");
}

TEST(BuildSettingsTest, KeyShapesAreChecked) {
  const auto& keys = cryptotest::testKeys();
  const auto small = shell::RSAHelper::GenerateKeyPair(512);
  struct Case {
    const char* key;
    std::string value;
    const char* expected;  // part of the error, or "" for none
  };
  const Case cases[] = {
      {"rsaSendKey", small.publicKeyXml, "1024 bits"},
      {"rsaSendKey", "<RSAKeyValue><Modulus>@@@</Modulus><Exponent>AQAB</Exponent></RSAKeyValue>", "not Base64"},
      {"rsaSendKey", "MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQ", "<RSAKeyValue>"},
      {"rsaReceiveKey", keys.client.privateKeyXml, ""},
      {"rsaReceiveKey", small.privateKeyXml, "1024 bits"},
      {"scriptPassword", std::string(62, 'a') + "\t", "63 printable"},
      {"scriptPassword", std::string(63, '~'), ""},
      {"umengAndroidKey", "0123456789abcdef0123456", "24 lower-case"},
      {"talkingDataAppId", "0123456789abcdef0123456789abcdef", "32 upper-case"},
      {"customAnalyticsUrl", "", ""},
      {"customAnalyticsUrl", "https://stats.example.org/e", ""},
      {"customAnalyticsUrl", "http://a b", "URL"},
      {"hotfixPublicKey", "", ""},
      {"hotfixPublicKey", keys.client.publicKeyXml, ""},
      {"hotfixPublicKey", shell::RSAHelper::GenerateKeyPair(2048).publicKeyXml, ""},
      {"hotfixPublicKey", small.publicKeyXml, "at least 1024 bits"},
      {"hotfixPublicKey", "MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQ", "<RSAKeyValue>"},
      {"contentPublicKey", "", ""},
      {"contentPublicKey", keys.client.publicKeyXml, ""},
      {"contentPublicKey", small.publicKeyXml, "at least 1024 bits"},
      {"luaMemoryLimitMiB", "16", ""},
      {"luaMemoryLimitMiB", "65536", ""},
      {"luaMemoryLimitMiB", "15", "from 16 to 65536"},
      {"luaMemoryLimitMiB", "65537", "from 16 to 65536"},
      {"luaMemoryLimitMiB", "1e3", "from 16 to 65536"},
      {"luaMemoryLimitMiB", "-64", "from 16 to 65536"},
      {"luaMemoryLimitMiB", "", "from 16 to 65536"},
      {"luaMemoryLimitMiB", "99999999999999999999", "from 16 to 65536"},
      {"downloadFrameBudgetMs", "1", ""},
      {"downloadFrameBudgetMs", "1000", ""},
      {"downloadFrameBudgetMs", "0", "from 1 to 1000"},
      {"downloadFrameBudgetMs", "1001", "from 1 to 1000"},
      {"downloadFrameBudgetMs", "4.5", "from 1 to 1000"},
      {"downloadFrameBudgetMs", "-4", "from 1 to 1000"},
      {"downloadFrameBudgetMs", "", "from 1 to 1000"},
      {"downloadFrameBudgetMs", "99999999999999999999", "from 1 to 1000"},
  };
  for (const auto& c : cases) {
    nlohmann::json json = cryptotest::validSettingsJson();
    json[c.key] = c.value;
    const auto result = BuildSettings::Parse(json.dump());
    const std::string errors = joined(result.errors);
    if (*c.expected == 0) {
      EXPECT_TRUE(result.ok()) << c.key << ": " << errors;
    } else {
      EXPECT_FALSE(result.ok()) << c.key;
      EXPECT_NE(errors.find(std::string(c.key) + ":"), std::string::npos) << errors;
      EXPECT_NE(errors.find(c.expected), std::string::npos) << errors;
    }
  }
  // A private key given as the send key works but is flagged: it does not belong in a client.
  nlohmann::json json = cryptotest::validSettingsJson();
  json["rsaSendKey"] = keys.server.privateKeyXml;
  const auto flagged = BuildSettings::Parse(json.dump());
  EXPECT_TRUE(flagged.ok());
  ASSERT_EQ(flagged.warnings.size(), 1u);
  EXPECT_TRUE(flagged.warnings[0].starts_with("rsaSendKey: holds a private key"));
  // The hotfix key is optional, read as given, and flagged the same way: the signing half
  // belongs to the content server only.
  json = cryptotest::validSettingsJson();
  EXPECT_EQ(BuildSettings::Parse(json.dump()).settings->hotfixPublicKey, "");
  json["hotfixPublicKey"] = keys.client.privateKeyXml;
  const auto signer = BuildSettings::Parse(json.dump());
  ASSERT_TRUE(signer.ok());
  EXPECT_EQ(signer.settings->hotfixPublicKey, keys.client.privateKeyXml);
  ASSERT_EQ(signer.warnings.size(), 1u);
  EXPECT_TRUE(signer.warnings[0].starts_with("hotfixPublicKey: holds a private key"));
  json["hotfixPublicKey"] = 7;
  EXPECT_EQ(joined(BuildSettings::Parse(json.dump()).errors), "hotfixPublicKey: must be a string\n");
  // The scripts' memory ceiling: 1 GiB unless given, in MiB.
  json = cryptotest::validSettingsJson();
  EXPECT_EQ(BuildSettings::Parse(json.dump()).settings->luaMemoryLimitMiB, 1024u);
  json["luaMemoryLimitMiB"] = "64";
  EXPECT_EQ(BuildSettings::Parse(json.dump()).settings->luaMemoryLimitMiB, 64u);
  json["luaMemoryLimitMiB"] = 64;
  EXPECT_EQ(joined(BuildSettings::Parse(json.dump()).errors),
            "luaMemoryLimitMiB: must be a string of a whole number of MiB from 16 to 65536\n");
  // The download queue's frame budget: none unless given, in milliseconds.
  json = cryptotest::validSettingsJson();
  EXPECT_EQ(BuildSettings::Parse(json.dump()).settings->downloadFrameBudgetMs, 0);
  json["downloadFrameBudgetMs"] = "4";
  EXPECT_EQ(BuildSettings::Parse(json.dump()).settings->downloadFrameBudgetMs, 4);
  json["downloadFrameBudgetMs"] = 4;
  EXPECT_EQ(joined(BuildSettings::Parse(json.dump()).errors),
            "downloadFrameBudgetMs: must be a string of a whole number of milliseconds from 1 to 1000\n");
}

TEST(BuildSettingsTest, BrokenFilesNeverQuoteTheirContent) {
  testsupport::TempDir dir;
  const auto file = dir / "settings.json";
  // Has to exist before the first Load(), because the end of the test searches everything logged
  // since then.
  LogCapture log;
  // The password lacks its closing quote, so the string runs on to the next quote and the syntax
  // error comes right after the secret. The JSON library's own message would quote the text read
  // last, so only the byte offset may be passed on.
  testsupport::writeFile(file, R"({"scriptPassword": "SECRET-PASSWORD-TEXT, "rsaSendKey": 1})");
  auto result = BuildSettings::Load(file);
  EXPECT_FALSE(result.ok());
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_TRUE(result.errors[0].starts_with("not valid JSON (syntax error at byte ")) << result.errors[0];
  testsupport::writeFile(file, R"([ "SECRET-PASSWORD-TEXT" ])");
  EXPECT_EQ(joined(BuildSettings::Load(file).errors), "must be a JSON object\n");
  // 1e999 does not fit a double. The parser reports that as a different kind of error from bad
  // syntax, and it gets a text of its own.
  testsupport::writeFile(file, R"({"_comment": "SECRET-PASSWORD-TEXT", "scriptPassword": 1e999})");
  EXPECT_EQ(joined(BuildSettings::Load(file).errors), "not valid JSON (a number is out of range)\n");
  EXPECT_FALSE(BuildSettings::Load(dir / "missing.json").ok());
  nlohmann::json json = cryptotest::validSettingsJson();
  // Valid JSON this time, with 20 characters where 63 are needed, so the refusal comes from the
  // key check.
  json["scriptPassword"] = "SECRET-PASSWORD-TEXT";
  testsupport::writeFile(file, json.dump());
  EXPECT_FALSE(BuildSettings::Load(file).ok());

  const std::string logged = log.text();
  // The log line carries the file's path and the key's name, enough to find the fault without the
  // value.
  EXPECT_NE(logged.find("[BuildSettings] " + file.string() + ": scriptPassword: must be 63"), std::string::npos)
      << logged;
  EXPECT_NE(logged.find("missing.json: cannot be read (no such file)"), std::string::npos) << logged;
  EXPECT_EQ(logged.find("SECRET"), std::string::npos) << logged;
}

TEST(BuildSettingsTest, HostileTextIsRefusedByKindOrOffsetWithoutQuotingIt) {
  // A valid file with one value swapped for raw JSON text, placed after the secret.
  auto withRaw = [](const std::string& key, const std::string& raw) {
    nlohmann::json json = cryptotest::validSettingsJson();
    json[key] = "@RAW@";
    std::string text = json.dump();
    // The placeholder and its two quotes make 7 characters; replacing all of them puts the raw
    // text in unquoted, which lets a case hold numbers, arrays or broken JSON.
    return text.replace(text.find("\"@RAW@\""), 7, raw);
  };
  struct Case {
    std::string text, error;
  };
  // The out-of-range number is refused even under "_comment" and an unknown key, because the whole
  // text must parse before any key is looked at. The brackets nest 100 deep against a limit of 64,
  // although they are balanced.
  const Case cases[] = {
      {withRaw("scriptPassword", "1e400"), "not valid JSON (a number is out of range)"},
      {withRaw("_comment", "[-1e400]"), "not valid JSON (a number is out of range)"},
      {withRaw("notAKey", R"({"deep": 1E999})"), "not valid JSON (a number is out of range)"},
      {withRaw("_comment", std::string(100, '[') + std::string(100, ']')), "nested deeper than 64 levels"},
      {withRaw("rsaSendKey", "\"unterminated"), "not valid JSON (syntax error at byte "},
  };
  for (const Case& c : cases) {
    const auto result = BuildSettings::Parse(c.text);
    EXPECT_FALSE(result.ok());
    ASSERT_EQ(result.errors.size(), 1u) << joined(result.errors);
    EXPECT_TRUE(result.errors[0].starts_with(c.error)) << result.errors[0];
    EXPECT_EQ(result.errors[0].find(cryptotest::kTestPassword), std::string::npos);
  }
}

TEST(BuildSettingsTest, OnlyARegularFileWithinTheSizeLimitIsRead) {
  testsupport::TempDir dir;
  // Spaces before a JSON value are legal, so the file is exactly at the limit and still parses as
  // an empty object. One more space makes the file that is too large.
  const std::string padded = std::string(BuildSettings::MAX_FILE_BYTES - 2, ' ') + "{}";
  testsupport::writeFile(dir / "limit.json", padded);
  testsupport::writeFile(dir / "over.json", padded + " ");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  struct Case {
    std::filesystem::path path;
    std::string error;
  };
  // The file type has to be checked before any reading starts, since neither the device nor the
  // pipe would ever reach an end. The last case gets past both checks and fails only on its
  // content.
  const Case cases[] = {
      {"/dev/zero", "not a regular file"},  // endless
      {dir / "fifo", "not a regular file"},  // no writer: reading would wait forever
      {dir.path(), "not a regular file"},
      {dir / "over.json", "larger than 1 MiB"},
      {dir / "limit.json", "scriptPassword: missing"},  // at the limit: read and checked
  };
  for (const Case& c : cases) {
    const auto result = BuildSettings::ReadFile(c.path);
    EXPECT_FALSE(result.ok());
    ASSERT_FALSE(result.errors.empty()) << c.path;
    EXPECT_TRUE(result.errors[0].starts_with(c.error)) << c.path << ": " << result.errors[0];
  }
  // Parse() applies the same size limit to text that did not come from a file.
  EXPECT_TRUE(BuildSettings::Parse(padded + " ").errors.at(0).starts_with("larger than 1 MiB"));
}

TEST(BuildSettingsTest, LoadInstallsTheProcessWideSettings) {
  // The settings are shared by the whole process, so the ones in place are taken out here and put
  // back at the end for the tests that follow.
  auto previous = BuildSettings::Install(nullptr);
  EXPECT_FALSE(BuildSettings::IsLoaded());
  EXPECT_THROW(BuildSettings::Current(), engine::InvalidOperationError);

  testsupport::TempDir dir;
  testsupport::writeFile(dir / "bad.json", "{}");
  // An empty object gives one "missing" error for each name in KeyNames().
  EXPECT_EQ(BuildSettings::Load(dir / "bad.json").errors.size(), BuildSettings::KeyNames().size());
  EXPECT_FALSE(BuildSettings::IsLoaded());  // a bad file installs nothing

  testsupport::writeFile(dir / "good.json", cryptotest::validSettingsJson().dump(2));
  const auto result = BuildSettings::Load(dir / "good.json");
  ASSERT_TRUE(result.ok()) << joined(result.errors);
  // Compares the pointers: the installed settings are the very object that Load() returned, not an
  // equal copy.
  EXPECT_EQ(BuildSettings::Current(), result.settings);
  EXPECT_EQ(BuildSettings::Current()->talkingDataAppId, "0123456789ABCDEF0123456789ABCDEF");
  // Install() returns what it replaced, so this line both restores the earlier settings and checks
  // that the loaded ones were still in place.
  EXPECT_EQ(BuildSettings::Install(previous), result.settings);
}
