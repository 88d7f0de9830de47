/*
 * Keeps integer and string settings in one SQLite table, a row per key. A keyed call locks mutex_,
 * gets its prepared statement from bind(), wraps it in a Use and steps it once. Errors are logged
 * and not thrown: a failed read returns the caller's default (false for hasKey), and a failed
 * write is dropped. When opening fails, db_ stays null and later calls take the same error path.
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

// By SettingsStore::Query.
constexpr const char* kQueries[] = {
    "SELECT int_value FROM settings WHERE key = ?1 AND kind = 0",
    "SELECT text_value FROM settings WHERE key = ?1 AND kind = 1",
    "INSERT INTO settings(key, kind, int_value, text_value) VALUES(?1, 0, ?2, NULL) "
    "ON CONFLICT(key) DO UPDATE SET kind = 0, int_value = ?2, text_value = NULL",
    "INSERT INTO settings(key, kind, int_value, text_value) VALUES(?1, 1, NULL, ?2) "
    "ON CONFLICT(key) DO UPDATE SET kind = 1, int_value = NULL, text_value = ?2",
    "SELECT 1 FROM settings WHERE key = ?1",
    "DELETE FROM settings WHERE key = ?1",
};

}  // namespace

// One use of a kept statement: on leaving, the statement is reset (a read ends its read
// transaction at once, so readers never hold back a checkpoint) and its bindings, which point
// into the caller's strings, are cleared.
class SettingsStore::Use {
 public:
  explicit Use(sqlite3_stmt* stmt) : stmt(stmt) {}
  // Callers declare the Use after their lock_guard, so it is destroyed first and the reset still
  // happens under mutex_. The statement is not finalized here, because statements_ owns it.
  ~Use() {
    if (stmt) {
      sqlite3_reset(stmt);
      sqlite3_clear_bindings(stmt);
    }
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  sqlite3_stmt* const stmt;
};

SettingsStore::SettingsStore(const std::string& path) : path_(path) {
  // Every call holds mutex_, so the connection needs no mutex of its own.
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    // SQLite usually hands back a connection even when opening fails, so the reason is read from
    // it before it is closed.
    reportError("cannot open");
    sqlite3_close(db_);
    db_ = nullptr;
    return;
  }
  // Set before the first statements, so they too wait up to 2000 ms for a lock held by another
  // connection instead of failing at once.
  sqlite3_busy_timeout(db_, 2000);
  if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=NORMAL") || !exec(kSchema)) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

SettingsStore::~SettingsStore() {
  // Statements go before the connection, since sqlite3_close refuses to close one that still has
  // unfinalized statements. Slots never prepared are null, which finalize ignores.
  for (auto* stmt : statements_) sqlite3_finalize(stmt);
  if (db_) sqlite3_close(db_);
}

SettingsStore* SettingsStore::current() {
  auto* engine = Engine::tryCurrent();
  return engine ? engine->service<SettingsStore>() : nullptr;
}

void SettingsStore::reportError(const std::string& what) {
  // sqlite3_errmsg describes the connection's latest call, so report an error before making
  // another call on db_.
  logError("settings store '" + path_ + "': " + what + ": " + (db_ ? sqlite3_errmsg(db_) : "not open"));
}

bool SettingsStore::exec(const char* sql) {
  char* message = nullptr;
  // Needs an open db_, which callers check. The message is allocated by SQLite and has to be
  // released with sqlite3_free.
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    logError("settings store '" + path_ + "': " + (message ? message : "error"));
    sqlite3_free(message);
    return false;
  }
  return true;
}

sqlite3_stmt* SettingsStore::bind(Query query, const std::string& key, const char* what) {
  if (!db_) {
    reportError(std::string(what) + " '" + key + "'");
    return nullptr;
  }
  // The query number indexes both statements_ and kQueries, so the Query enum and the array must
  // keep the same order. The reference lets the prepare below fill the slot, and later calls with
  // that query reuse it.
  sqlite3_stmt*& stmt = statements_[query];
  if (!stmt && sqlite3_prepare_v3(db_, kQueries[query], -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    stmt = nullptr;
    reportError(std::string(what) + " '" + key + "'");
    return nullptr;
  }
  // The key outlives the step, and Use clears the binding before the call returns.
  sqlite3_bind_text(stmt, 1, key.data(), int(key.size()), SQLITE_STATIC);
  return stmt;
}

namespace {

// One row or none; false (after logging) when the step failed.
bool stepRead(sqlite3_stmt* stmt, bool& hasRow) {
  // One step is enough, because key is the primary key and a lookup matches at most one row. A
  // missing key ends in SQLITE_DONE, which counts as success with hasRow false.
  const int rc = sqlite3_step(stmt);
  hasRow = rc == SQLITE_ROW;
  return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

}  // namespace

// The query also asks for kind 0, so a key stored as a string counts as absent: after
// setString("volume", "7"), getInt("volume", 5) returns 5.
std::int64_t SettingsStore::getInt(const std::string& key, std::int64_t defaultValue) {
  std::lock_guard lock(mutex_);
  Use use(bind(GetInt, key, "cannot read"));
  if (!use.stmt) return defaultValue;
  bool row = false;
  if (!stepRead(use.stmt, row)) {
    reportError("cannot read '" + key + "'");
    return defaultValue;
  }
  return row ? sqlite3_column_int64(use.stmt, 0) : defaultValue;
}

std::string SettingsStore::getString(const std::string& key, const std::string& defaultValue) {
  std::lock_guard lock(mutex_);
  Use use(bind(GetString, key, "cannot read"));
  if (!use.stmt) return defaultValue;
  bool row = false;
  if (!stepRead(use.stmt, row)) {
    reportError("cannot read '" + key + "'");
    return defaultValue;
  }
  if (!row) return defaultValue;
  auto* text = reinterpret_cast<const char*>(sqlite3_column_text(use.stmt, 0));
  // The text belongs to the statement and is lost at its reset, so it is copied into the result
  // before Use is destroyed. Taking the length from SQLite keeps any NUL bytes inside the value.
  return text ? std::string(text, std::size_t(sqlite3_column_bytes(use.stmt, 0))) : std::string();
}

// Writing over an existing key replaces its kind as well, so a former string becomes an integer
// and its text is set to NULL.
void SettingsStore::setInt(const std::string& key, std::int64_t value) {
  std::lock_guard lock(mutex_);
  Use use(bind(SetInt, key, "cannot write"));
  if (!use.stmt) return;
  sqlite3_bind_int64(use.stmt, 2, value);
  if (sqlite3_step(use.stmt) != SQLITE_DONE) reportError("cannot write '" + key + "'");
}

void SettingsStore::setString(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  Use use(bind(SetString, key, "cannot write"));
  if (!use.stmt) return;
  // Bound without a copy: value outlives the step, and Use clears the binding before the method
  // returns.
  sqlite3_bind_text(use.stmt, 2, value.data(), int(value.size()), SQLITE_STATIC);
  if (sqlite3_step(use.stmt) != SQLITE_DONE) reportError("cannot write '" + key + "'");
}

// Looks at the key alone, whatever its kind, so this can be true while getInt returns its default
// for a key holding a string.
bool SettingsStore::hasKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  Use use(bind(HasKey, key, "cannot read"));
  if (!use.stmt) return false;
  bool row = false;
  if (!stepRead(use.stmt, row)) {
    reportError("cannot read '" + key + "'");
    return false;
  }
  return row;
}

void SettingsStore::deleteKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  Use use(bind(DeleteKey, key, "cannot delete"));
  if (!use.stmt) return;
  // Deleting a key that is not there also ends in SQLITE_DONE, so it is not reported.
  if (sqlite3_step(use.stmt) != SQLITE_DONE) reportError("cannot delete '" + key + "'");
}

void SettingsStore::deleteAll() {
  std::lock_guard lock(mutex_);
  // This method does not go through bind(), so it checks db_ itself before exec() uses it. The
  // table stays, and the kept statements remain usable.
  if (!db_) return reportError("cannot delete all keys");
  exec("DELETE FROM settings");
}

}  // namespace engine
