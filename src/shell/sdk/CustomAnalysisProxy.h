#pragma once
// The game's own milestone events: each is a small JSON record PUT to the analytics endpoint
// of the build settings ("customAnalyticsUrl"), once, without looking at the outcome. With no
// endpoint in the build settings nothing is sent.

#include <string>

#include "engine/core/RecordFields.h"
#include "engine/core/TypeName.h"
#include "shell/core/Singleton.h"

namespace shell {

// One event on the wire: a compact JSON object with exactly these members, in this order.
struct CustomSendData {
  std::string DeviceId;
  std::string EventName;
  std::string PlatformId;
  std::string UserId;

  static constexpr auto fields() {
    using C = CustomSendData;
    return engine::fieldTable(engine::field("DeviceId", &C::DeviceId, "the device text of the game analytics"),
                              engine::field("EventName", &C::EventName, "the event"),
                              engine::field("PlatformId", &C::PlatformId, "the platform id given to Init"),
                              engine::field("UserId", &C::UserId, "the user id given to SetUserId"));
  }

  std::string ToJson() const;
};

class CustomAnalysisProxy : public Singleton<CustomAnalysisProxy> {
  ENGINE_TYPE_NAME("CustomAnalysisProxy")

 public:
  // The event names; class-wide, scripts may change them.
  static inline std::string EVENT_START_GAME_ALL_RIGHT = "start_game_all_right";
  static inline std::string EVENT_UNZIP_GAME_OVER = "unzip_game_over";
  static inline std::string EVENT_HOT_FIX_FINISHED = "hotfix_finished";
  static inline std::string EVENT_ENTER_LOGIN_SCENE = "enter_login_scene";
  static inline std::string EVENT_LOGIN_ACCOUNT_SUCCESS = "login_account_success";
  static inline std::string EVENT_WATCH_FIRST_BATTLE_OVER = "first_battle_play_over";
  static inline std::string EVENT_VIDEO_PLAY_OVER = "video_play_over";
  static inline std::string EVENT_CREATE_NAME_OVER = "create_name_over";

  // The endpoint: the build settings' "customAnalyticsUrl", taken when made and at Init.
  std::string sendUrl;
  std::string platformId;
  std::string deviceId;
  std::string userId;

  CustomAnalysisProxy();

  // Keeps the platform id and takes the device text of the game-analytics SDK.
  void Init(const std::string& platformId);
  void SetUserId(const std::string& userId);
  void SendCustomEvent(const std::string& eventName);

 private:
  bool toldNoEndpoint_ = false;
};

}  // namespace shell
