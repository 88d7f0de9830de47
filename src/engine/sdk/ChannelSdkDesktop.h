#pragma once
// The desktop variant of ChannelSdk: no channel and no network. Each operation is logged with
// the prefix "[ChannelSdk] " and answered on a later frame from ChannelSdkAnswers: success,
// failure with a message, or cancel, after a delay in frames. Without answers every operation
// succeeds with a desktop user. The answers file is described in docs/sdk-desktop.md.
//
// Main thread only. Answers are delivered through the engine's post queue; one that falls due
// while no listener is set waits for the next setListener.

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sdk/ChannelSdk.h"

namespace engine {

struct ChannelSdkAnswer {
  enum class Result { Success, Failure, Cancel, Switch };
  Result result = Result::Success;
  std::string message;             // the failure's (or a role report's success) text
  std::optional<int> delayFrames;  // the file's default when absent
  std::optional<UserInfo> user;    // login: the account instead of the file's user
};

struct ChannelSdkAnswers {
  static constexpr int kMaxDelayFrames = 36000;                    // ten minutes at 60 frames a second
  static constexpr std::size_t kMaxFileBytes = std::size_t(1) << 20;  // far more than any answers take

  enum class Privacy { None, Agree, Refuse };

  int delayFrames = 1;
  UserInfo user = defaultUser();
  int channelType = 0;
  bool channelHasExitDialog = false;
  std::map<std::string, std::string> config;
  Privacy privacy = Privacy::None;  // reported once, before the first init answer
  // By operation name ("init", "login", ...): the answers in turn, the last one repeating.
  std::map<std::string, std::vector<ChannelSdkAnswer>> operations;

  static UserInfo defaultUser();
  // The operations that take answers, in the order the file documents them.
  static const std::vector<std::string_view>& OperationNames();

  // Strict: an unknown key, a value of the wrong kind or an unknown result is an error naming
  // the key ("login[1].result: must be one of success, failure, cancel, switch").
  static std::optional<ChannelSdkAnswers> parse(std::string_view json, std::string& error);
  // A regular file of at most kMaxFileBytes; errors start with the path.
  static std::optional<ChannelSdkAnswers> readFile(const std::filesystem::path& path, std::string& error);
};

class ChannelSdkDesktop : public ChannelSdk {
 public:
  ChannelSdkDesktop();
  explicit ChannelSdkDesktop(ChannelSdkAnswers answers);
  ~ChannelSdkDesktop() override;

  void setListener(ChannelSdkListener* listener) override;
  void init() override;
  void login() override;
  void logout() override;
  void pay(const OrderInfo& order, const GameRoleInfo& role) override;
  void createRole(const GameRoleInfo& role) override;
  void enterGame(const GameRoleInfo& role) override;
  void updateRole(const GameRoleInfo& role) override;
  void exit() override;
  int channelType() override;
  std::string userId() override;
  std::string getConfigValue(const std::string& key) override;
  void openURL(const std::string& url) override;
  // The channel's exit dialog exists only once the SDK is initialised.
  bool isChannelHasExitDialog() override;

  bool initialized() const;
  // Answers not yet delivered.
  std::size_t pendingAnswers() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace engine
