#pragma once
// The settings store: small integers and strings by key, kept in an SQLite file (WAL) so a
// value is durable once its set call returns, even if the process is killed right after.
// Reads of a missing key give the caller's default. A failing read or write is logged and
// never throws into the caller.
//
// Each statement is prepared once, on its first use, and kept with the connection: a get is
// one bind, one step and one reset. One mutex serialises every call, so SQLite's own
// per-connection mutex is left out.

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SettingsStore {
 public:
  // Opens (creating when missing) the store at `path`; ":memory:" keeps it in memory.
  explicit SettingsStore(const std::string& path);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  bool isOpen() const { return db_ != nullptr; }
  const std::string& path() const { return path_; }

  std::int64_t getInt(const std::string& key, std::int64_t defaultValue = 0);
  void setInt(const std::string& key, std::int64_t value);
  std::string getString(const std::string& key, const std::string& defaultValue = "");
  void setString(const std::string& key, const std::string& value);
  bool hasKey(const std::string& key);
  void deleteKey(const std::string& key);
  void deleteAll();

  // The store of the current engine (installed by the host), or null.
  static SettingsStore* current();

 private:
  enum Query { GetInt, GetString, SetInt, SetString, HasKey, DeleteKey, QueryCount };
  class Use;
  bool exec(const char* sql);
  void reportError(const std::string& what);
  // The query's kept statement with the key bound as ?1 (prepared on first use); null after
  // logging "<what> '<key>'" when there is none.
  sqlite3_stmt* bind(Query query, const std::string& key, const char* what);

  std::string path_;
  sqlite3* db_ = nullptr;
  std::array<sqlite3_stmt*, QueryCount> statements_{};
  std::mutex mutex_;  // guards db_ and statements_ for the rare caller off the main thread
};

}  // namespace engine
