#include "engine/core/PreferenceStore.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <utility>

#include "engine/core/Log.h"

namespace ah {
namespace {

// Marks our files in the SQLite header ("AHPS"), so a foreign database is not read as ours.
constexpr int kApplicationId = 0x41485053;
constexpr int kSchemaVersion = 1;
// Another instance of the game may hold the write lock for a moment; wait that long for it.
constexpr int kBusyTimeoutMs = 250;

enum Kind { kKindInt = 0, kKindFloat = 1, kKindString = 2 };

// The value column has no declared type, so SQLite keeps each value's own storage class.
std::string createSchemaSql() {
  return fmt::format(
      "BEGIN;"
      "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL,"
      " kind INTEGER NOT NULL CHECK(kind BETWEEN 0 AND 2), value) WITHOUT ROWID;"
      "PRAGMA application_id={};"
      "PRAGMA user_version={};"
      "COMMIT;",
      kApplicationId, kSchemaVersion);
}

constexpr const char* kUpsert =
    "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)"
    " ON CONFLICT(key) DO UPDATE SET kind=excluded.kind, value=excluded.value";

// An empty string_view may carry a null pointer, which SQLite would bind as NULL.
int bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  return sqlite3_bind_text(stmt, index, text.empty() ? "" : text.data(),
                           static_cast<int>(text.size()), SQLITE_STATIC);
}

bool isBusy(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

std::string utcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Moves `file` to a name no earlier kept file has. link() refuses to replace an existing name,
// which rename() would silently do.
std::optional<std::filesystem::path> keepAside(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  const std::string base = file.string() + ".damaged-" + utcStamp();
  for (int n = 1; n < 1000; ++n) {
    fs::path candidate = n == 1 ? fs::path(base) : fs::path(fmt::format("{}-{}", base, n));
    std::error_code ec;
    bool moved = false;
    if (::link(file.c_str(), candidate.c_str()) == 0) {
      moved = ::unlink(file.c_str()) == 0;
    } else if (errno == EEXIST || fs::exists(candidate, ec)) {
      continue;
    } else {
      // The file system has no hard links (or the path is not a plain file).
      fs::rename(file, candidate, ec);
      moved = !ec;
    }
    if (!moved) return std::nullopt;
    // A journal belongs with the file it was written for; applied to the new store it would
    // corrupt it. The shared-memory index is rebuilt from the journal, so it can go.
    for (const char* side : {"-wal", "-journal"}) {
      fs::path from = file.string() + side;
      if (fs::exists(from, ec)) fs::rename(from, candidate.string() + side, ec);
    }
    fs::remove(file.string() + "-shm", ec);
    return candidate;
  }
  return std::nullopt;
}

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return rc_ == SQLITE_OK && stmt_; }
  int rc() const { return rc_; }
  int step() { return rc_ = sqlite3_step(stmt_); }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

}  // namespace

PreferenceStore PreferenceStore::inMemory() {
  return PreferenceStore();
}

PreferenceStore PreferenceStore::open(const std::filesystem::path& file) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    Log::errorf(
        "preferences: cannot create the folder of {} ({}); preferences of this session "
        "stay in memory",
        file.string(), ec.message());
    return inMemory();
  }

  PreferenceStore store;
  std::string reason;
  OpenResult result = store.connect(file.string(), reason);
  if (result == OpenResult::Ok) {
    store.file_ = file;
    return store;
  }
  store.close();
  if (result == OpenResult::Busy) {
    // Never move a healthy file that another process is using.
    Log::errorf("preferences: {} is in use ({}); preferences of this session stay in memory",
                file.string(), reason);
    return inMemory();
  }

  std::optional<std::filesystem::path> kept = keepAside(file);
  if (!kept) {
    Log::errorf(
        "preferences: {} is damaged ({}) and cannot be moved aside; preferences of this "
        "session stay in memory",
        file.string(), reason);
    return inMemory();
  }
  Log::warningf("preferences: {} is damaged ({}); kept it as {} and started an empty store",
                file.string(), reason, kept->string());
  result = store.connect(file.string(), reason);
  if (result != OpenResult::Ok) {
    store.close();
    Log::errorf(
        "preferences: cannot create a new store at {} ({}); preferences of this session "
        "stay in memory",
        file.string(), reason);
    PreferenceStore memory = inMemory();
    memory.keptAside_ = *kept;
    return memory;
  }
  store.file_ = file;
  store.keptAside_ = *kept;
  return store;
}

PreferenceStore PreferenceStore::openInDataDir(
    const std::optional<std::filesystem::path>& dataDir) {
  std::filesystem::path dir = dataDir && !dataDir->empty() ? *dataDir : defaultDataDir();
  if (dir.empty()) {
    Log::error(
        "preferences: no data folder (HOME is not set); preferences of this session stay "
        "in memory");
    return inMemory();
  }
  return open(dir / kFileName);
}

std::filesystem::path PreferenceStore::dataDirFor(std::string_view xdgDataHome,
                                                  std::string_view home) {
  // The base directory rules ignore relative values.
  std::filesystem::path xdg(xdgDataHome);
  if (xdg.is_absolute()) return xdg / "afterhours";
  std::filesystem::path h(home);
  if (h.is_absolute()) return h / ".local" / "share" / "afterhours";
  return {};
}

std::filesystem::path PreferenceStore::defaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
  }
  return dataDirFor(xdg ? xdg : "", home ? home : "");
}

PreferenceStore::OpenResult PreferenceStore::connect(const std::string& path, std::string& reason) {
  auto fail = [&](int rc) {
    reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    return isBusy(rc) ? OpenResult::Busy : OpenResult::Damaged;
  };
  auto damaged = [&](std::string why) {
    reason = std::move(why);
    return OpenResult::Damaged;
  };

  int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  if (sqlite3_db_readonly(db_, "main") == 1) return damaged("the file cannot be written");

  // Durability: a write must survive the process being killed at any later moment, which
  // needs the commit in the kernel's hands (write() returned), not on the platter. In WAL mode
  // a commit appends its pages to the -wal file with write() before sqlite3_step returns, and
  // the kernel keeps them whatever happens to the process. synchronous=NORMAL adds no fsync
  // per commit (that is what would cost milliseconds) but does fsync at checkpoints, so a power
  // loss may lose the last writes without corrupting the file. FULL would add power-loss
  // durability at the cost of one fsync per write, which the game does not need.
  auto useWriteAheadLog = [&]() {
    Statement wal(db_, "PRAGMA journal_mode=WAL");
    if (!wal.ok()) return wal.rc();
    if (wal.step() != SQLITE_ROW) return wal.rc();
    std::string_view mode(reinterpret_cast<const char*>(sqlite3_column_text(wal.get(), 0)));
    // Some file systems cannot share the log's index; a rollback journal is just as safe
    // against a killed process, only slower.
    if (mode != "wal") {
      Log::warningf("preferences: {} cannot use a write-ahead log (journal mode '{}')", path, mode);
    }
    return sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  };

  auto queryInt = [&](const char* sql, int64_t& out) {
    Statement q(db_, sql);
    if (!q.ok()) return q.rc();
    if (q.step() != SQLITE_ROW) return q.rc();
    out = sqlite3_column_int64(q.get(), 0);
    return SQLITE_OK;
  };
  // Nothing is written before the file is known to be ours, so a kept-aside file is exactly
  // what was found.
  int64_t appId = 0, version = 0, objects = 0;
  if ((rc = queryInt("PRAGMA application_id", appId)) != SQLITE_OK) return fail(rc);
  if ((rc = queryInt("PRAGMA user_version", version)) != SQLITE_OK) return fail(rc);
  if ((rc = queryInt("SELECT count(*) FROM sqlite_schema", objects)) != SQLITE_OK) return fail(rc);

  if (appId == 0 && objects == 0) {
    if ((rc = useWriteAheadLog()) != SQLITE_OK) return fail(rc);
    rc = sqlite3_exec(db_, createSchemaSql().c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
  } else if (appId != kApplicationId) {
    return damaged("not a preference store");
  } else if (version != kSchemaVersion) {
    return damaged(fmt::format("unknown store version {}", version));
  } else {
    // The store is small, so a full check is cheap; it finds truncated and torn files that
    // would otherwise read as missing keys.
    Statement check(db_, "PRAGMA quick_check");
    if (!check.ok()) return fail(check.rc());
    if (check.step() != SQLITE_ROW) return fail(check.rc());
    std::string_view verdict(reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0)));
    if (verdict != "ok") return damaged(fmt::format("integrity check: {}", verdict));
    if ((rc = useWriteAheadLog()) != SQLITE_OK) return fail(rc);
  }

  Statement rows(db_, "SELECT key, kind, value FROM prefs");
  if (!rows.ok()) return fail(rows.rc());
  cache_.clear();
  while (rows.step() == SQLITE_ROW) {
    sqlite3_stmt* r = rows.get();
    std::string key(reinterpret_cast<const char*>(sqlite3_column_blob(r, 0)),
                    static_cast<size_t>(sqlite3_column_bytes(r, 0)));
    int kind = sqlite3_column_int(r, 1);
    int type = sqlite3_column_type(r, 2);
    if (kind == kKindInt && type == SQLITE_INTEGER) {
      int64_t v = sqlite3_column_int64(r, 2);
      if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
        cache_.emplace(std::move(key), static_cast<int32_t>(v));
        continue;
      }
    } else if (kind == kKindFloat && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
      cache_.emplace(std::move(key), static_cast<float>(sqlite3_column_double(r, 2)));
      continue;
    } else if (kind == kKindFloat && type == SQLITE_NULL) {
      // SQLite stores NaN as NULL.
      cache_.emplace(std::move(key), std::numeric_limits<float>::quiet_NaN());
      continue;
    } else if (kind == kKindString && type == SQLITE_TEXT) {
      cache_.emplace(std::move(key),
                     std::string(reinterpret_cast<const char*>(sqlite3_column_text(r, 2)),
                                 static_cast<size_t>(sqlite3_column_bytes(r, 2))));
      continue;
    }
    Log::warningf("preferences: {} holds an unreadable value for '{}'; ignored", path, key);
  }
  if (rows.rc() != SQLITE_DONE) return fail(rows.rc());

  for (auto [stmt, sql] :
       {std::pair{&upsert_, kUpsert}, std::pair{&erase_, "DELETE FROM prefs WHERE key = ?1"},
        std::pair{&eraseAll_, "DELETE FROM prefs"}}) {
    rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
  }
  return OpenResult::Ok;
}

void PreferenceStore::close() {
  for (sqlite3_stmt** stmt : {&upsert_, &erase_, &eraseAll_}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  cache_.clear();
}

PreferenceStore::PreferenceStore(PreferenceStore&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      upsert_(std::exchange(other.upsert_, nullptr)),
      erase_(std::exchange(other.erase_, nullptr)),
      eraseAll_(std::exchange(other.eraseAll_, nullptr)),
      cache_(std::move(other.cache_)),
      file_(std::move(other.file_)),
      keptAside_(std::move(other.keptAside_)) {
  other.cache_.clear();
  other.file_.clear();
  other.keptAside_.clear();
}

PreferenceStore& PreferenceStore::operator=(PreferenceStore&& other) noexcept {
  if (this != &other) {
    close();
    db_ = std::exchange(other.db_, nullptr);
    upsert_ = std::exchange(other.upsert_, nullptr);
    erase_ = std::exchange(other.erase_, nullptr);
    eraseAll_ = std::exchange(other.eraseAll_, nullptr);
    cache_ = std::move(other.cache_);
    file_ = std::move(other.file_);
    keptAside_ = std::move(other.keptAside_);
    other.cache_.clear();
    other.file_.clear();
    other.keptAside_.clear();
  }
  return *this;
}

PreferenceStore::~PreferenceStore() {
  close();
}

int32_t PreferenceStore::getInt(std::string_view key, int32_t fallback) const {
  auto it = cache_.find(key);
  if (it == cache_.end()) return fallback;
  const int32_t* v = std::get_if<int32_t>(&it->second);
  return v ? *v : fallback;
}

float PreferenceStore::getFloat(std::string_view key, float fallback) const {
  auto it = cache_.find(key);
  if (it == cache_.end()) return fallback;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : fallback;
}

std::string PreferenceStore::getString(std::string_view key, std::string_view fallback) const {
  auto it = cache_.find(key);
  if (it != cache_.end()) {
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
  }
  return std::string(fallback);
}

bool PreferenceStore::hasKey(std::string_view key) const {
  return cache_.find(key) != cache_.end();
}

bool PreferenceStore::setInt(std::string_view key, int32_t value) {
  return write(key, value);
}
bool PreferenceStore::setFloat(std::string_view key, float value) {
  return write(key, value);
}
bool PreferenceStore::setString(std::string_view key, std::string_view value) {
  return write(key, std::string(value));
}

bool PreferenceStore::write(std::string_view key, Value value) {
  bool saved = true;
  if (upsert_) {
    bindText(upsert_, 1, key);
    if (const int32_t* i = std::get_if<int32_t>(&value)) {
      sqlite3_bind_int(upsert_, 2, kKindInt);
      sqlite3_bind_int(upsert_, 3, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
      sqlite3_bind_int(upsert_, 2, kKindFloat);
      sqlite3_bind_double(upsert_, 3, static_cast<double>(*f));
    } else {
      sqlite3_bind_int(upsert_, 2, kKindString);
      bindText(upsert_, 3, std::get<std::string>(value));
    }
    saved = run(upsert_, "save", key);
  }
  remember(key, std::move(value));
  return saved;
}

void PreferenceStore::remember(std::string_view key, Value value) {
  auto it = cache_.find(key);
  if (it != cache_.end()) {
    it->second = std::move(value);
  } else {
    cache_.emplace(std::string(key), std::move(value));
  }
}

bool PreferenceStore::deleteKey(std::string_view key) {
  bool saved = true;
  if (erase_) {
    bindText(erase_, 1, key);
    saved = run(erase_, "delete", key);
  }
  auto it = cache_.find(key);
  if (it != cache_.end()) cache_.erase(it);
  return saved;
}

bool PreferenceStore::deleteAll() {
  bool saved = eraseAll_ ? run(eraseAll_, "delete", "every key") : true;
  cache_.clear();
  return saved;
}

bool PreferenceStore::run(sqlite3_stmt* stmt, std::string_view what, std::string_view key) {
  int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  if (rc == SQLITE_DONE) return true;
  Log::warningf("preferences: could not {} '{}' in {}: {}", what, key, file_.string(),
                sqlite3_errmsg(db_));
  return false;
}

namespace {
PreferenceStore& currentStore() {
  static PreferenceStore store = PreferenceStore::inMemory();
  return store;
}
}  // namespace

PreferenceStore& prefs() {
  return currentStore();
}

PreferenceStore setPrefs(PreferenceStore store) {
  PreferenceStore previous = std::move(currentStore());
  currentStore() = std::move(store);
  return previous;
}

ScopedPrefs::ScopedPrefs() : ScopedPrefs(PreferenceStore::inMemory()) {}
ScopedPrefs::ScopedPrefs(PreferenceStore store) : previous_(setPrefs(std::move(store))) {}
ScopedPrefs::~ScopedPrefs() {
  setPrefs(std::move(previous_));
}

}  // namespace ah
