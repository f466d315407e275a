#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "tests/support/TempDir.h"

namespace {

using ah::test::TempDir;

// One durable integer write through the store, cache update included.
void BM_PrefsWrite(benchmark::State& state) {
  TempDir dir("ah-prefs-bench");
  ah::PreferenceStore store = ah::PreferenceStore::open(dir.path() / "prefs.sqlite");
  if (!store.persistent()) {
    state.SkipWithError("no file store");
    return;
  }
  int32_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.setInt("volume", ++i));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrefsWrite);

// The floor: the same upsert of one row by a bare prepared statement, same journal settings.
void BM_PrefsWriteRawSqlite(benchmark::State& state) {
  TempDir dir("ah-prefs-bench");
  const std::string file = (dir.path() / "prefs.sqlite").string();
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  bool ok =
      sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
          SQLITE_OK &&
      sqlite3_exec(db,
                   "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                   "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL,"
                   " kind INTEGER NOT NULL CHECK(kind BETWEEN 0 AND 2), value) WITHOUT ROWID;",
                   nullptr, nullptr, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v3(db,
                         "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)"
                         " ON CONFLICT(key) DO UPDATE SET kind=excluded.kind,"
                         " value=excluded.value",
                         -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr) == SQLITE_OK;
  if (!ok) {
    state.SkipWithError(sqlite3_errmsg(db));
  } else {
    int32_t i = 0;
    for (auto _ : state) {
      sqlite3_bind_text(upsert, 1, "volume", 6, SQLITE_STATIC);
      sqlite3_bind_int(upsert, 2, 0);
      sqlite3_bind_int(upsert, 3, ++i);
      benchmark::DoNotOptimize(sqlite3_step(upsert));
      sqlite3_reset(upsert);
    }
    state.SetItemsProcessed(state.iterations());
  }
  sqlite3_finalize(upsert);
  sqlite3_close(db);
}
BENCHMARK(BM_PrefsWriteRawSqlite);

}  // namespace
