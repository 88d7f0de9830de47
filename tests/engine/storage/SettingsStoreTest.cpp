#include "engine/storage/SettingsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempDir.h"
#include "support/TestEngine.h"

using engine::SettingsStore;
using testsupport::TempDir;

TEST(SettingsStore, StoresIntegersAndStringsByKindWithDefaultsForMissingKeys) {
  TempDir dir;
  SettingsStore store((dir / "s.sqlite3").string());
  ASSERT_TRUE(store.isOpen());
  EXPECT_EQ(store.getInt("missing", 42), 42);
  EXPECT_EQ(store.getString("missing", "fallback"), "fallback");
  store.setInt("count", -7);
  store.setString("font", "4");
  // Quotes and SQL text have to come back unchanged, which shows that the value is stored as data
  // and not run as part of a statement.
  store.setString("quote", "it's \"quoted\"; DROP TABLE settings; --");
  EXPECT_EQ(store.getInt("count", 0), -7);
  EXPECT_EQ(store.getString("font"), "4");
  EXPECT_EQ(store.getString("quote"), "it's \"quoted\"; DROP TABLE settings; --");
  EXPECT_EQ(store.getInt("font", 9), 9);  // a string is not an integer
  store.setInt("font", 1);                // a key changes kind when written again
  EXPECT_EQ(store.getInt("font", 9), 1);
  EXPECT_TRUE(store.hasKey("count"));
  store.deleteKey("count");
  EXPECT_FALSE(store.hasKey("count"));
  store.deleteAll();
  EXPECT_FALSE(store.hasKey("quote"));
}

// Statements are kept between calls: each call must still see what other connections wrote,
// and a read must leave no read transaction open behind it (it would hold back checkpoints).
TEST(SettingsStore, KeptStatementsSeeOtherWritersAndHoldNoReadOpen) {
  TempDir dir;
  const std::string path = (dir / "s.sqlite3").string();
  SettingsStore a(path), b(path);
  a.setString("font", "1");
  a.setInt("count", 1);
  EXPECT_EQ(b.getString("font"), "1");
  EXPECT_EQ(b.getInt("count"), 1);
  b.setString("font", "2");
  b.setInt("count", 2);
  EXPECT_EQ(a.getString("font"), "2");
  EXPECT_EQ(a.getInt("count"), 2);
  EXPECT_TRUE(a.hasKey("font"));
  b.deleteKey("font");
  EXPECT_FALSE(a.hasKey("font"));
  EXPECT_EQ(a.getString("font", "gone"), "gone");

  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "SELECT count(*) FROM settings", nullptr, nullptr, nullptr), SQLITE_OK);
  int log = -1, checkpointed = -1;
  EXPECT_EQ(sqlite3_wal_checkpoint_v2(raw, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &log, &checkpointed), SQLITE_OK)
      << sqlite3_errmsg(raw);
  EXPECT_EQ(log, 0);  // truncated: no reader kept a snapshot
  sqlite3_close(raw);
  EXPECT_EQ(a.getInt("count"), 2);
}

TEST(SettingsStore, AValueSurvivesAKillRightAfterItWasSet) {
  TempDir dir;
  const std::string path = (dir / "s.sqlite3").string();
  // The child shares only the path with the parent, so whatever the parent reads afterwards must
  // have come through the file.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto* store = new SettingsStore(path);  // never closed: the process dies at once
    store->setString("installed", "1.0.3");
    // _exit skips destructors and exit handlers, so nothing can flush the value late: setString
    // itself must have written it.
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  SettingsStore reopened(path);
  EXPECT_EQ(reopened.getString("installed"), "1.0.3");
}

TEST(SettingsStore, AStoreThatCannotOpenLogsAndAnswersDefaults) {
  testsupport::TestEngine t;  // captures the log
  TempDir dir;
  // The test creates none of the folders "no/such/dir", so the database file has no place to be
  // made.
  SettingsStore store((dir / "no" / "such" / "dir" / "s.sqlite3").string());
  EXPECT_FALSE(store.isOpen());
  EXPECT_EQ(store.getInt("k", 5), 5);
  store.setInt("k", 1);
  EXPECT_EQ(store.getString("k", "d"), "d");
  EXPECT_TRUE(t.logged("settings store"));
}
