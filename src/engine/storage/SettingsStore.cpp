/*
 * Keeps settings as rows of one SQLite table, one row per key, with the kind saying which value
 * column counts. The constructor opens the file and creates the table; if either fails, db_ stays
 * null and later calls log the failure and return a default, false or nothing. Each keyed call
 * takes the mutex, prepares a statement with the key bound, steps it once and lets Statement
 * finalize it. The helpers take no lock themselves, since mutex_ is not recursive and their public
 * callers already hold it.
 */
#include "engine/storage/SettingsStore.h"

#include <sqlite3.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Values are stored with their kind, so a string never reads back as an integer.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL,"  // 0 integer, 1 string
    " int_value INTEGER,"
    " text_value TEXT)";

}  // namespace

// Finalizes on every way out of a method. Finalizing null does nothing, so a failed prepare needs
// no special case. Declared after the lock guard, it is destroyed while the mutex is still held.
struct SettingsStore::Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

SettingsStore::SettingsStore(const std::string& path) : path_(path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // The error text is read from the handle, so this has to come before the close. SQLite usually
    // hands out a handle even when opening fails, and that handle must be closed too.
    reportError("cannot open");
    sqlite3_close(db_);
    db_ = nullptr;
    return;
  }
  // A statement that meets another connection's lock may wait up to 2000 ms before it fails as
  // busy.
  sqlite3_busy_timeout(db_, 2000);
  // The first failure stops the chain and leaves the store closed. The journal mode SQLite reports
  // back is not looked at, so ":memory:", which cannot use WAL, still opens.
  if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=NORMAL") || !exec(kSchema)) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

SettingsStore::~SettingsStore() {
  if (db_) sqlite3_close(db_);
}

SettingsStore* SettingsStore::current() {
  auto* engine = Engine::tryCurrent();
  return engine ? engine->service<SettingsStore>() : nullptr;
}

void SettingsStore::reportError(const std::string& what) {
  logError("settings store '" + path_ + "': " + what + ": " + (db_ ? sqlite3_errmsg(db_) : "not open"));
}

bool SettingsStore::exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    logError("settings store '" + path_ + "': " + (message ? message : "error"));
    sqlite3_free(message);
    return false;
  }
  return true;
}

// On success the caller binds any value as ?2 and steps the statement. SQLITE_TRANSIENT makes
// SQLite copy the key, and the explicit length keeps bytes after a NUL.
bool SettingsStore::prepare(Statement& s, const char* sql, const std::string& key, const char* what) {
  if (!db_) {
    reportError(std::string(what) + " '" + key + "'");
    return false;
  }
  if (sqlite3_prepare_v2(db_, sql, -1, &s.stmt, nullptr) != SQLITE_OK) {
    reportError(std::string(what) + " '" + key + "'");
    return false;
  }
  sqlite3_bind_text(s.stmt, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
  return true;
}

// One row or none; false (after logging) when the step failed.
bool SettingsStore::stepRead(Statement& s, const std::string& key, bool& hasRow) {
  // The key is the primary key, so one step is enough: it gives the single row, or SQLITE_DONE
  // when there is none.
  int rc = sqlite3_step(s.stmt);
  hasRow = rc == SQLITE_ROW;
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) return true;
  reportError("cannot read '" + key + "'");
  return false;
}

void SettingsStore::stepWrite(Statement& s, const std::string& key) {
  if (sqlite3_step(s.stmt) != SQLITE_DONE) reportError("cannot write '" + key + "'");
}

// The kind is part of the query, so a key holding a string counts as missing here and gives the
// default, although hasKey says true.
std::int64_t SettingsStore::getInt(const std::string& key, std::int64_t defaultValue) {
  std::lock_guard lock(mutex_);
  Statement s;
  bool row = false;
  if (!prepare(s, "SELECT int_value FROM settings WHERE key = ?1 AND kind = 0", key, "cannot read") ||
      !stepRead(s, key, row) || !row)
    return defaultValue;
  return sqlite3_column_int64(s.stmt, 0);
}

std::string SettingsStore::getString(const std::string& key, const std::string& defaultValue) {
  std::lock_guard lock(mutex_);
  Statement s;
  bool row = false;
  if (!prepare(s, "SELECT text_value FROM settings WHERE key = ?1 AND kind = 1", key, "cannot read") ||
      !stepRead(s, key, row) || !row)
    return defaultValue;
  auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0));
  // The bytes belong to the statement, so they are copied before it is finalized. The length is
  // asked for after the text, as SQLite advises, and a NULL column becomes an empty string.
  return text ? std::string(text, std::size_t(sqlite3_column_bytes(s.stmt, 0))) : std::string();
}

// The upsert also replaces the kind and clears the other column: after setString("a", "x"),
// setInt("a", 7) leaves one row of kind 0, and getString("a") gives its default. Both uses of ?2
// share one binding.
void SettingsStore::setInt(const std::string& key, std::int64_t value) {
  std::lock_guard lock(mutex_);
  Statement s;
  if (!prepare(s,
               "INSERT INTO settings(key, kind, int_value, text_value) VALUES(?1, 0, ?2, NULL) "
               "ON CONFLICT(key) DO UPDATE SET kind = 0, int_value = ?2, text_value = NULL",
               key, "cannot write"))
    return;
  sqlite3_bind_int64(s.stmt, 2, value);
  stepWrite(s, key);
}

void SettingsStore::setString(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  Statement s;
  if (!prepare(s,
               "INSERT INTO settings(key, kind, int_value, text_value) VALUES(?1, 1, NULL, ?2) "
               "ON CONFLICT(key) DO UPDATE SET kind = 1, int_value = NULL, text_value = ?2",
               key, "cannot write"))
    return;
  sqlite3_bind_text(s.stmt, 2, value.data(), int(value.size()), SQLITE_TRANSIENT);
  stepWrite(s, key);
}

bool SettingsStore::hasKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  Statement s;
  bool row = false;
  return prepare(s, "SELECT 1 FROM settings WHERE key = ?1", key, "cannot read") && stepRead(s, key, row) && row;
}

// Deleting a missing key also ends in SQLITE_DONE, so it is not an error.
void SettingsStore::deleteKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  Statement s;
  if (!prepare(s, "DELETE FROM settings WHERE key = ?1", key, "cannot delete")) return;
  if (sqlite3_step(s.stmt) != SQLITE_DONE) reportError("cannot delete '" + key + "'");
}

void SettingsStore::deleteAll() {
  std::lock_guard lock(mutex_);
  // exec does not check for a null handle, so a closed store is caught here.
  if (!db_) return reportError("cannot delete all keys");
  exec("DELETE FROM settings");
}

}  // namespace engine
