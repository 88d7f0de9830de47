/*
 * Drives the shared crash reporter and reads the outcome back from its report count and the engine
 * log lines that TestEngine captures. User, scene and data are set before the report because the
 * report line is expected to carry them.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/sdk/CrashReporter.h"
#include "engine/sdk/CrashReporterDesktop.h"
#include "support/TestEngine.h"

namespace {

TEST(CrashReporterTest, DesktopVariantLogsReportsWithTheirContextAndNeverTheApplicationId) {
  testsupport::TestEngine t;
  const std::string appId = "b1f0e5a7c3";
  auto& reporter = engine::CrashReporter::shared();
  reporter.init(appId, false);
  reporter.setUserId("u-42");
  reporter.setScene(7);
  reporter.putUserData("server", "s1");
  reporter.reportException("LoginError", "no token", "at login.lua:3");
  EXPECT_EQ(reporter.reportCount(), 1);
  EXPECT_TRUE(t.logged("[CrashReporter] report \"LoginError\": no token (user \"u-42\", scene 7, data server=s1)"));

  // Only once the handler is enabled do the engine's exception lines become reports.
  t->log().exception("before the handler");
  // A frame runs before counting, so a report made late rather than inside the log call would be
  // noticed too.
  t.frames(1);
  EXPECT_EQ(reporter.reportCount(), 1);
  reporter.enableExceptionHandler();
  t->log().exception("script failed", "stack traceback: ...");
  t.frames(1);
  EXPECT_EQ(reporter.reportCount(), 2);
  EXPECT_TRUE(t.logged("[CrashReporter] report \"exception\": script failed"));

  // Debug lines only in debug mode.
  reporter.log(engine::CrashReporter::LogLevel::Debug, "net", "hidden");
  reporter.log(engine::CrashReporter::LogLevel::Warning, "net", "shown");
  EXPECT_FALSE(t.logged("hidden"));
  EXPECT_TRUE(t.logged("[CrashReporter] [net] shown"));
  // Scanning last covers the lines of init and of each later call.
  for (auto& line : t.logLines()) EXPECT_EQ(line.message.find(appId), std::string::npos) << line.message;
}

}  // namespace
