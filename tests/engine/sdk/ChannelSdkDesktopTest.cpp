/*
 * Feeds scripted SDK answers to the parser, first as text and then as files, and checks what is
 * accepted and how the rest is refused. Refusals are compared by substring, so a message may gain
 * words around the key path and the reason but must keep both.
 */
#include "engine/sdk/ChannelSdkDesktop.h"

#include <gtest/gtest.h>

#include <string>

#include "support/TempDir.h"

namespace {

using engine::ChannelSdkAnswers;

TEST(ChannelSdkAnswers, BadFilesAreRefusedNamingTheKey) {
  struct Case {
    const char* json;
    // The path uses dots for members and zero-based indexes for lists: login[1] is the second
    // answer, the first being valid.
    const char* error;
  } cases[] = {
      {R"({"init": {"result": "maybe"}})", "init.result: must be one of success, failure, cancel"},
      {R"({"login": [{"result": "success"}, {"message": "x"}]})", "login[1]: has no \"result\""},
      {R"({"pay": {"result": "success", "user": {}}})", "pay.user: unknown key"},
      {R"({"delayFrames": 0})", "delayFrames: must be from 1 to 36000"},
      {R"({"user": {"uid": 7}})", "user.uid: must be a string"},
      {R"({"logon": {}})", "logon: unknown key"},
      {R"({"init": []})", "init: must hold at least one answer"},
      {R"([1])", "not a JSON object"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ChannelSdkAnswers::parse(c.json, error)) << c.json;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.json << " -> " << error;
  }
}

TEST(ChannelSdkAnswers, ReadsOnlyASmallRegularFile) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "answers.json", R"({"user": {"uid": "7"}, "login": {"result": "switch"}})");
  // One byte past the limit and nothing but spaces, so the refusal must speak of the size and not
  // of bad JSON.
  testsupport::writeFile(dir / "large.json", std::string(ChannelSdkAnswers::kMaxFileBytes + 1, ' '));
  std::string error;
  auto answers = ChannelSdkAnswers::readFile(dir / "answers.json", error);
  ASSERT_TRUE(answers) << error;
  EXPECT_EQ(answers->user.uid, "7");
  EXPECT_EQ(answers->user.token, "desktop-token");  // what the file leaves out keeps the default
  // The file gives a single object for login, not a list; it is read as a list of one, hence
  // at(0).
  EXPECT_EQ(answers->operations.at("login").at(0).result, engine::ChannelSdkAnswer::Result::Switch);
  struct Case {
    const char* name;
    const char* error;
  } cases[] = {{"missing.json", "no such file"}, {"", "not a regular file"}, {"large.json", "larger than 1 MiB"}};
  for (const auto& c : cases) {
    EXPECT_FALSE(ChannelSdkAnswers::readFile(dir / c.name, error)) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
