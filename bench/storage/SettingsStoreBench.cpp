// The settings store against the plain SQLite C API doing the same work, side by side: the
// same file layout, pragmas (WAL, synchronous=NORMAL) and SQL, with the reference's statements
// prepared once, as a user of the C API would keep them. A get is one integer and one string
// read; a set is one integer and one string written (each its own durable transaction).

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/storage/SettingsStore.h"
#include "support/BenchRows.h"

namespace {

namespace fs = std::filesystem;

// Each store ends up with 128 rows, 64 per kind. The integer and string names never overlap, which
// matters because both kinds share one key column.
constexpr int kKeys = 64;

// A fresh folder per benchmark, removed afterwards.
struct Scratch {
  fs::path dir;
  // The process id keeps parallel runs apart, and `what` keeps the benchmarks of one run apart.
  // Process ids get reused, so a folder left by a killed run is cleared before the new one is
  // made.
  explicit Scratch(const char* what) {
    dir = fs::temp_directory_path() / ("shell-bench-storage-" + std::to_string(::getpid()) + "-" + what);
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  std::string file() const { return (dir / "settings.sqlite3").string(); }
};

// Built once, before any benchmark runs, so the loops do not time the building of key strings.
struct Keys {
  std::vector<std::string> ints, strings;
  Keys() {
    for (int i = 0; i < kKeys; ++i) {
      ints.push_back("count_" + std::to_string(i));
      strings.push_back("android_1.0." + std::to_string(i));
    }
  }
};
const Keys kKeyNames;

// --- the reference: the C API with statements prepared once ---------------------------------

class RawStore {
 public:
  explicit RawStore(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot open " + path);
    sqlite3_busy_timeout(db_, 2000);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    exec("CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
         " int_value INTEGER, text_value TEXT)");
    // Preparing compiles against the schema, so the table has to exist by now. The kind test makes
    // a key stored as a string look absent to getInt, and the other way round for getString.
    getInt_ = prepare("SELECT int_value FROM settings WHERE key = ?1 AND kind = 0");
    getString_ = prepare("SELECT text_value FROM settings WHERE key = ?1 AND kind = 1");
    // ?2 serves both the insert and the update, so one bind is enough. The update also clears the
    // other value column, so a key that changes kind keeps nothing of its old value.
    setInt_ = prepare(
        "INSERT INTO settings(key, kind, int_value, text_value) VALUES(?1, 0, ?2, NULL) "
        "ON CONFLICT(key) DO UPDATE SET kind = 0, int_value = ?2, text_value = NULL");
    setString_ = prepare(
        "INSERT INTO settings(key, kind, int_value, text_value) VALUES(?1, 1, NULL, ?2) "
        "ON CONFLICT(key) DO UPDATE SET kind = 1, int_value = NULL, text_value = ?2");
  }
  ~RawStore() {
    // sqlite3_close refuses with SQLITE_BUSY while statements are left, so they are finalized
    // first.
    for (auto* s : {getInt_, getString_, setInt_, setString_}) sqlite3_finalize(s);
    sqlite3_close(db_);
  }

  std::int64_t getInt(const std::string& key, std::int64_t fallback) {
    // SQLITE_STATIC makes SQLite borrow the bytes without a copy. The key outlives the step, and
    // although sqlite3_reset keeps old bindings, the next call binds again before it steps.
    sqlite3_bind_text(getInt_, 1, key.data(), int(key.size()), SQLITE_STATIC);
    const std::int64_t v = sqlite3_step(getInt_) == SQLITE_ROW ? sqlite3_column_int64(getInt_, 0) : fallback;
    // The value is read before this, since the reset ends the row. Without the reset the statement
    // would keep its read open and the next bind would fail with SQLITE_MISUSE.
    sqlite3_reset(getInt_);
    return v;
  }
  std::string getString(const std::string& key, const std::string& fallback) {
    sqlite3_bind_text(getString_, 1, key.data(), int(key.size()), SQLITE_STATIC);
    std::string v = fallback;
    // The column's bytes are valid only until the reset, so they are copied into v here. Taking
    // the length from SQLite keeps embedded zero bytes.
    if (sqlite3_step(getString_) == SQLITE_ROW)
      v.assign(reinterpret_cast<const char*>(sqlite3_column_text(getString_, 0)),
               std::size_t(sqlite3_column_bytes(getString_, 0)));
    sqlite3_reset(getString_);
    return v;
  }
  void setInt(const std::string& key, std::int64_t value) {
    sqlite3_bind_text(setInt_, 1, key.data(), int(key.size()), SQLITE_STATIC);
    sqlite3_bind_int64(setInt_, 2, value);
    if (sqlite3_step(setInt_) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    sqlite3_reset(setInt_);
  }
  void setString(const std::string& key, const std::string& value) {
    sqlite3_bind_text(setString_, 1, key.data(), int(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(setString_, 2, value.data(), int(value.size()), SQLITE_STATIC);
    if (sqlite3_step(setString_) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    sqlite3_reset(setString_);
  }

 private:
  void exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
  }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
    return s;
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt *getInt_ = nullptr, *getString_ = nullptr, *setInt_ = nullptr, *setString_ = nullptr;
};

// --- the pairs -------------------------------------------------------------------------------

template <class Store>
void fill(Store& store) {
  for (int i = 0; i < kKeys; ++i) {
    store.setInt(kKeyNames.ints[std::size_t(i)], i);
    store.setString(kKeyNames.strings[std::size_t(i)], "1.0." + std::to_string(i));
  }
}

template <class Store>
void gets(benchmark::State& state, Store& store) {
  // Filling comes before the state loop, so it is not timed, and the reads find their rows in
  // place.
  fill(store);
  std::size_t i = 0;
  std::int64_t sum = 0;
  for (auto _ : state) {
    const std::size_t k = i++ % kKeys;
    sum += store.getInt(kKeyNames.ints[k], -1);
    std::string s = store.getString(kKeyNames.strings[k], "");
    benchmark::DoNotOptimize(s.data());
  }
  if (sum < 0) state.SkipWithError("a key was missing");
}

template <class Store>
void sets(benchmark::State& state, Store& store) {
  fill(store);
  std::size_t i = 0;
  const std::string values[2] = {"zh_CN", "en_US"};
  for (auto _ : state) {
    const std::size_t k = i++ % kKeys;
    // i has already moved on, so the first pass writes 1 and "en_US" under index 0. When index 0
    // comes round again after 64 passes, its integer becomes 65.
    store.setInt(kKeyNames.ints[k], std::int64_t(i));
    store.setString(kKeyNames.strings[k], values[i & 1]);
  }
}

void BM_Store_Get(benchmark::State& state) {
  // Declared before the store so that it is destroyed after it: the store is gone by the time its
  // folder is removed. The other three benchmarks rely on the same order.
  Scratch dir("store-get");
  engine::SettingsStore store(dir.file());
  gets(state, store);
}
void BM_Raw_Get(benchmark::State& state) {
  Scratch dir("raw-get");
  RawStore store(dir.file());
  gets(state, store);
}
void BM_Store_Set(benchmark::State& state) {
  Scratch dir("store-set");
  engine::SettingsStore store(dir.file());
  sets(state, store);
}
void BM_Raw_Set(benchmark::State& state) {
  Scratch dir("raw-set");
  RawStore store(dir.file());
  sets(state, store);
}

}  // namespace

BENCHMARK(BM_Store_Get)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Raw_Get)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Store_Set)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Raw_Set)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  // The run names have to match the registered functions exactly, or the row is left out. A goal
  // of 1.3 lets a get take up to 30 percent longer than the reference.
  const std::vector<bench::RowSpec> rows{
      bench::timeRatio("settings/get", "BM_Store_Get", "BM_Raw_Get", "sqlite3, statements prepared once", 1.3, "us"),
      bench::timeRatio("settings/set", "BM_Store_Set", "BM_Raw_Set", "sqlite3, statements prepared once", 1.1, "us"),
  };
  // Five repetitions give the median that the rows use, and interleaving spreads slow spells of
  // the machine over both sides.
  return bench::main(argc, argv, rows,
                     {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true",
                      "--benchmark_report_aggregates_only=true"});
}
