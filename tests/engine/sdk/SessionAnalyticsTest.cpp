/*
 * Runs the analytics start-up in order, settings, init, then start, and checks both the recorded
 * state and the captured log lines.
 */
#include <gtest/gtest.h>

#include "engine/sdk/SessionAnalytics.h"
#include "engine/sdk/SessionAnalyticsDesktop.h"
#include "support/TestEngine.h"

namespace {

TEST(SessionAnalyticsTest, DesktopVariantLogsTheStartUpButNeverTheApplicationId) {
  testsupport::TestEngine t;
  const std::string appId = "0123456789ABCDEF0123456789ABCDEF";
  auto& analytics = engine::SessionAnalytics::shared();
  EXPECT_EQ(&engine::SessionAnalytics::shared(), &analytics);
  analytics.setBackgroundSessionEnabled(true);
  analytics.init(appId, "channel-7", "");
  analytics.start();

  // The cast is checked before use, since a shared object of another variant would give null here.
  auto* desktop = dynamic_cast<engine::SessionAnalyticsDesktop*>(&analytics);
  ASSERT_TRUE(desktop);
  EXPECT_TRUE(desktop->backgroundSessionEnabled() && desktop->hadAppId() && desktop->isStarted());
  EXPECT_EQ(desktop->channelId(), "channel-7");
  EXPECT_TRUE(t.logged("[SessionAnalytics] init channel \"channel-7\""));
  EXPECT_TRUE(t.logged("[SessionAnalytics] start"));
  // Done last, so the lines of both init and start are searched.
  for (auto& line : t.logLines()) EXPECT_EQ(line.message.find(appId), std::string::npos) << line.message;
}

}  // namespace
