#include "engine/core/PreferenceStore.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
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

// Only these say the file itself is bad; every other failure is a condition of the disk, the
// folder or another program, and the file is left as it is.
bool isDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Reopening is tried at most this often while writes are failing.
constexpr auto kRetryInterval = std::chrono::seconds(2);

// "file:" URIs take the path with '%', '?' and '#' escaped.
std::string fileUri(const std::string& path, std::string_view query) {
  std::string uri = "file:";
  for (char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    } else {
      uri += c;
    }
  }
  return uri + "?" + std::string(query);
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

// What a look at a file found, and the SQLite code behind it.
enum class Found { Sound, Damaged, Condition };
struct Inspection {
  Found found;
  int rc;
};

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


// What an open connection holds, checked before anything is read or written: `fresh` when the
// file is empty (a new store).
Inspection inspect(sqlite3* db, bool& fresh, std::string& reason) {
  auto fail = [&](int rc) {
    reason = sqlite3_errmsg(db);
    return Inspection{isDamage(rc) ? Found::Damaged : Found::Condition, rc};
  };
  auto damaged = [&](std::string why) {
    reason = std::move(why);
    return Inspection{Found::Damaged, SQLITE_CORRUPT};
  };
  auto queryInt = [&](const char* sql, int64_t& out) {
    Statement q(db, sql);
    if (!q.ok()) return q.rc();
    if (q.step() != SQLITE_ROW) return q.rc();
    out = sqlite3_column_int64(q.get(), 0);
    return SQLITE_OK;
  };
  int rc = SQLITE_OK;
  int64_t appId = 0, version = 0, objects = 0, tables = 0;
  if ((rc = queryInt("PRAGMA application_id", appId)) != SQLITE_OK) return fail(rc);
  if ((rc = queryInt("PRAGMA user_version", version)) != SQLITE_OK) return fail(rc);
  if ((rc = queryInt("SELECT count(*) FROM sqlite_schema", objects)) != SQLITE_OK) return fail(rc);
  if ((rc = queryInt("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", tables)) !=
      SQLITE_OK)
    return fail(rc);
  fresh = appId == 0 && objects == 0;
  if (fresh) return {Found::Sound, SQLITE_OK};
  if (appId != kApplicationId) return damaged("not a preference store");
  if (version != kSchemaVersion) return damaged(fmt::format("unknown store version {}", version));
  if (tables == 0) return damaged("the prefs table is missing");
  // The store is small, so a full check is cheap; it finds truncated and torn files that would
  // otherwise read as missing keys. The statement ends here: an open one holds a read
  // transaction, in which the journal mode cannot change.
  Statement check(db, "PRAGMA quick_check");
  if (!check.ok()) return fail(check.rc());
  if (check.step() != SQLITE_ROW) return fail(check.rc());
  std::string_view verdict(reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0)));
  if (verdict != "ok") return damaged(fmt::format("integrity check: {}", verdict));
  return {Found::Sound, SQLITE_OK};
}

template <class Cache, class Value>
int readRows(sqlite3* db, const std::string& path, Cache& rows) {
  Statement q(db, "SELECT key, kind, value FROM prefs");
  if (!q.ok()) return q.rc();
  rows.clear();
  while (q.step() == SQLITE_ROW) {
    sqlite3_stmt* r = q.get();
    std::string key(reinterpret_cast<const char*>(sqlite3_column_blob(r, 0)),
                    static_cast<size_t>(sqlite3_column_bytes(r, 0)));
    int kind = sqlite3_column_int(r, 1);
    int type = sqlite3_column_type(r, 2);
    if (kind == kKindInt && type == SQLITE_INTEGER) {
      int64_t v = sqlite3_column_int64(r, 2);
      if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
        rows.emplace(std::move(key), Value(static_cast<int32_t>(v)));
        continue;
      }
    } else if (kind == kKindFloat && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
      rows.emplace(std::move(key), Value(static_cast<float>(sqlite3_column_double(r, 2))));
      continue;
    } else if (kind == kKindFloat && type == SQLITE_NULL) {
      // SQLite stores NaN as NULL.
      rows.emplace(std::move(key), Value(std::numeric_limits<float>::quiet_NaN()));
      continue;
    } else if (kind == kKindString && type == SQLITE_TEXT) {
      rows.emplace(std::move(key), Value(std::string(reinterpret_cast<const char*>(sqlite3_column_text(r, 2)),
                                                     static_cast<size_t>(sqlite3_column_bytes(r, 2)))));
      continue;
    }
    Log::warningf("preferences: {} holds an unreadable value for '{}'; ignored", path, key);
  }
  return q.rc() == SQLITE_DONE ? SQLITE_OK : q.rc();
}

// Reads what a file holds without writing anything: a read-only connection, else the file
// alone as it is on disk (no locks, no log; what a read-only folder still allows). Damage
// found this way is never acted on: such a read may meet another program's half-done write.
template <class Cache, class Value>
bool readOnly(const std::string& path, const std::string& vfs, Cache& rows, std::string& reason) {
  for (bool immutable : {false, true}) {
    sqlite3* db = nullptr;
    const std::string name = immutable ? fileUri(path, "immutable=1") : path;
    const int flags = SQLITE_OPEN_READONLY | (immutable ? SQLITE_OPEN_URI : 0);
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, vfs.empty() ? nullptr : vfs.c_str());
    bool fresh = false;
    if (rc == SQLITE_OK) {
      sqlite3_extended_result_codes(db, 1);
      sqlite3_busy_timeout(db, kBusyTimeoutMs);
      const Inspection r = inspect(db, fresh, reason);
      if (r.found == Found::Sound) {
        rc = fresh ? SQLITE_OK : readRows<Cache, Value>(db, path, rows);
        if (rc != SQLITE_OK) reason = sqlite3_errmsg(db);
      } else {
        rc = r.rc;
      }
    } else {
      reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    }
    sqlite3_close_v2(db);
    if (rc == SQLITE_OK) return true;
    rows.clear();
  }
  return false;
}

}  // namespace

PreferenceStore PreferenceStore::inMemory() {
  return PreferenceStore();
}

PreferenceStore PreferenceStore::open(const std::filesystem::path& file, const char* sqliteVfs) {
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
  store.vfs_ = sqliteVfs ? sqliteVfs : "";
  const std::string path = file.string();
  Cache rows;
  std::string reason;
  OpenResult result = store.connect(path, false, rows, reason);
  if (result == OpenResult::Condition && !isBusy(store.lastRc_)) {
    // Without shared memory for the write-ahead log's index (some file systems have none) a
    // connection that keeps the file to itself still works.
    store.closeDb();
    std::string exclusiveReason;
    if (store.connect(path, true, rows, exclusiveReason) == OpenResult::Ok) {
      Log::warningf("preferences: {} cannot be shared ({}); this copy of the game keeps it to itself", path,
                    reason);
      result = OpenResult::Ok;
    } else {
      store.closeDb();
    }
  }
  if (result == OpenResult::Ok) {
    store.file_ = file;
    store.cache_ = std::move(rows);
    return store;
  }
  store.closeDb();

  if (result == OpenResult::Condition) {
    // Keep the file as it is and run from what it holds; the changes wait until it can be written.
    store.file_ = file;
    store.condition_ = reason;
    store.conditionSaid_ = true;
    store.nextRetry_ = std::chrono::steady_clock::now() + kRetryInterval;
    std::string why;
    std::string reads;
    if (!std::filesystem::exists(file, ec)) {
      reads = "starts empty";
    } else if (readOnly<Cache, Value>(path, store.vfs_, rows, why)) {
      store.cache_ = std::move(rows);
      reads = fmt::format("reads the {} keys it holds", store.cache_.size());
    } else {
      store.fileRead_ = false;
      reads = fmt::format("cannot read it either ({}) and starts empty", why);
    }
    Log::warningf(
        "preferences: {} cannot be written ({}); the file is kept as it is, this session {}, and changes are "
        "saved once it can be written",
        path, reason, reads);
    return store;
  }

  std::optional<std::filesystem::path> kept = keepAside(file);
  if (!kept) {
    Log::errorf(
        "preferences: {} is damaged ({}) and cannot be moved aside; preferences of this "
        "session stay in memory",
        path, reason);
    return inMemory();
  }
  Log::warningf("preferences: {} is damaged ({}); kept it as {} and started an empty store", path, reason,
                kept->string());
  store.keptAside_ = *kept;
  store.file_ = file;
  if (store.connect(path, false, rows, reason) != OpenResult::Ok) {
    store.closeDb();
    store.condition_ = reason;
    store.conditionSaid_ = true;
    store.nextRetry_ = std::chrono::steady_clock::now() + kRetryInterval;
    Log::warningf("preferences: cannot create a new store at {} ({}); changes are saved once it can be", path,
                  reason);
  }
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

PreferenceStore::OpenResult PreferenceStore::connect(const std::string& path, bool exclusive, Cache& rows,
                                                     std::string& reason) {
  auto fail = [&](int rc) {
    lastRc_ = rc;
    reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    return isDamage(rc) ? OpenResult::Damaged : OpenResult::Condition;
  };

  int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           vfs_.empty() ? nullptr : vfs_.c_str());
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  if (sqlite3_db_readonly(db_, "main") == 1) {
    lastRc_ = SQLITE_READONLY;
    reason = "the file is read-only";
    return OpenResult::Condition;
  }
  if (exclusive && (rc = sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr)) != SQLITE_OK)
    return fail(rc);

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
    if (mode != "wal" && !walWarned_) {
      walWarned_ = true;
      Log::warningf("preferences: {} cannot use a write-ahead log (journal mode '{}')", path, mode);
    }
    return sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  };

  // Nothing is written before the file is known to be ours, so a kept-aside file is exactly
  // what was found.
  bool fresh = false;
  const Inspection look = inspect(db_, fresh, reason);
  if (look.found != Found::Sound) {
    lastRc_ = look.rc;
    return look.found == Found::Damaged ? OpenResult::Damaged : OpenResult::Condition;
  }
  // A statement that does not fit the table (a missing column) means the schema is not ours.
  auto notOurs = [&](int code) {
    if ((code & 0xff) != SQLITE_ERROR) return fail(code);
    lastRc_ = code;
    reason = fmt::format("not our schema: {}", sqlite3_errmsg(db_));
    return OpenResult::Damaged;
  };
  if (fresh) {
    if ((rc = useWriteAheadLog()) != SQLITE_OK) return fail(rc);
    rc = sqlite3_exec(db_, createSchemaSql().c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      const OpenResult r = fail(rc);
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return r;
    }
  } else if ((rc = readRows<Cache, Value>(db_, path, rows)) != SQLITE_OK) {
    return notOurs(rc);
  }
  for (auto [stmt, sql] :
       {std::pair{&upsert_, kUpsert}, std::pair{&erase_, "DELETE FROM prefs WHERE key = ?1"},
        std::pair{&eraseAll_, "DELETE FROM prefs"}}) {
    rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
    if (rc != SQLITE_OK) return notOurs(rc);
  }
  // Only now that the file is known to be ours may its journal mode change.
  if (!fresh && (rc = useWriteAheadLog()) != SQLITE_OK) return fail(rc);
  lastRc_ = SQLITE_OK;
  return OpenResult::Ok;
}

bool PreferenceStore::reconnect() {
  Cache rows;
  std::string reason;
  const std::string path = file_.string();
  OpenResult r = connect(path, false, rows, reason);
  if (r == OpenResult::Condition && !isBusy(lastRc_)) {
    closeDb();
    r = connect(path, true, rows, reason);
  }
  if (r != OpenResult::Ok) {
    closeDb();
    return false;
  }
  // A file that could not be read at open gives the session the keys it holds now, except
  // those this session has changed since.
  if (!fileRead_ && !pendingWipe_) {
    for (auto& [key, value] : rows) {
      if (pending_.find(key) == pending_.end() && cache_.find(key) == cache_.end()) cache_.emplace(key, value);
    }
  }
  fileRead_ = true;
  return true;
}

void PreferenceStore::closeDb() {
  for (sqlite3_stmt** stmt : {&upsert_, &erase_, &eraseAll_}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void PreferenceStore::moveFrom(PreferenceStore& other) noexcept {
  db_ = std::exchange(other.db_, nullptr);
  upsert_ = std::exchange(other.upsert_, nullptr);
  erase_ = std::exchange(other.erase_, nullptr);
  eraseAll_ = std::exchange(other.eraseAll_, nullptr);
  lastRc_ = other.lastRc_;
  cache_ = std::move(other.cache_);
  pending_ = std::move(other.pending_);
  pendingWipe_ = std::exchange(other.pendingWipe_, false);
  fileRead_ = std::exchange(other.fileRead_, true);
  vfs_ = std::move(other.vfs_);
  condition_ = std::move(other.condition_);
  conditionSaid_ = std::exchange(other.conditionSaid_, false);
  walWarned_ = other.walWarned_;
  nextRetry_ = other.nextRetry_;
  file_ = std::move(other.file_);
  keptAside_ = std::move(other.keptAside_);
  other.cache_.clear();
  other.pending_.clear();
  other.vfs_.clear();
  other.condition_.clear();
  other.file_.clear();
  other.keptAside_.clear();
}

PreferenceStore::PreferenceStore(PreferenceStore&& other) noexcept {
  moveFrom(other);
}

PreferenceStore& PreferenceStore::operator=(PreferenceStore&& other) noexcept {
  if (this != &other) {
    // A last try for changes still waiting; the log may be gone when this runs at exit.
    if (unsaved() > 0) save(true, true);
    closeDb();
    moveFrom(other);
  }
  return *this;
}

PreferenceStore::~PreferenceStore() {
  if (unsaved() > 0) save(true, true);
  closeDb();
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
  if (!file_.empty()) {
    auto it = pending_.find(key);
    if (it != pending_.end()) {
      it->second = value;
    } else {
      pending_.emplace(std::string(key), value);
    }
  }
  remember(key, std::move(value));
  return save(false);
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
  if (!file_.empty()) {
    auto it = pending_.find(key);
    if (it != pending_.end()) {
      it->second.reset();
    } else {
      pending_.emplace(std::string(key), std::nullopt);
    }
  }
  auto it = cache_.find(key);
  if (it != cache_.end()) cache_.erase(it);
  return save(false);
}

bool PreferenceStore::deleteAll() {
  if (!file_.empty()) {
    pending_.clear();
    pendingWipe_ = true;
  }
  cache_.clear();
  return save(false);
}

bool PreferenceStore::flush() {
  return save(true);
}

bool PreferenceStore::save(bool now, bool quiet) {
  if (unsaved() == 0) return true;
  if (!db_) {
    // Reopening costs a file open and a check: not on every write while the cause lasts.
    if (!now && std::chrono::steady_clock::now() < nextRetry_) return false;
    nextRetry_ = std::chrono::steady_clock::now() + kRetryInterval;
    if (!reconnect()) return false;
  }
  std::string why;
  if (commitPending(why)) {
    if (!condition_.empty() && !quiet) {
      Log::infof("preferences: {} can be written again ({} is over); the changes kept are saved", file_.string(),
                 condition_);
    }
    condition_.clear();
    conditionSaid_ = false;
    return true;
  }
  if (condition_.empty()) condition_ = why;
  if (!conditionSaid_ && !quiet) {
    Log::warningf("preferences: could not save to {} ({}); changes are kept and saved once it can be written",
                  file_.string(), why);
    conditionSaid_ = true;
  }
  return false;
}

bool PreferenceStore::commitPending(std::string& why) {
  auto step = [&](sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) why = sqlite3_errmsg(db_);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE;
  };
  // One change commits on its own; several (kept while the file could not be written) go in
  // one transaction, so the file holds all of them or none.
  const bool single = !pendingWipe_ && pending_.size() == 1;
  if (!single && sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    why = sqlite3_errmsg(db_);
    return false;
  }
  bool ok = !pendingWipe_ || step(eraseAll_);
  for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
    const std::string& key = it->first;
    if (!it->second) {
      bindText(erase_, 1, key);
      ok = step(erase_);
      continue;
    }
    const Value& value = *it->second;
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
    ok = step(upsert_);
  }
  if (!single) {
    if (ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      why = sqlite3_errmsg(db_);
      ok = false;
    }
    if (!ok) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  if (ok) {
    pending_.clear();
    pendingWipe_ = false;
  }
  return ok;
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
