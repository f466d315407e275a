#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace ah {

// Integers, floats and strings by case-sensitive key, backed by SQLite with a memory cache.
//
// - Reads come from the cache only; SQLite is read once, when the store opens.
// - A key holds one value of one type. Writing a float to a key that held an int replaces it.
//   Reading a key as another type than it holds gives the default, as if it were absent
//   (getFloat on an int key is 0.0f): a silent conversion would hide a mismatched key name.
// - Every write is committed before the call returns, so a killed process loses nothing it
//   wrote. A failed write still updates the cache (the game goes on) and returns false.
// - Damage (not a database, malformed, failing its integrity check, not our schema or version)
//   is reported, the file kept aside as "<file>.damaged-<UTC time>" and replaced by an empty
//   store; if that fails too the store lives in memory for the session.
// - A condition (no space, no permission, locked by another program, no shared memory for the
//   write-ahead log) never touches the file: the session reads what the file holds, changes
//   are kept in memory and saved once the file can be written again (tried on later writes, on
//   flush() and when the store closes). It is said once, when it starts and when it clears.
//
// Main thread only. Move-only; a moved-from store is an empty in-memory store.
class PreferenceStore {
 public:
  static constexpr std::string_view kFileName = "prefs.sqlite";

  // A store on `file`; never fails (see the recovery rules above). `sqliteVfs` names the SQLite
  // file layer to use (tests make disk conditions with one of their own); null is the default.
  static PreferenceStore open(const std::filesystem::path& file, const char* sqliteVfs = nullptr);
  // The store in `dataDir` (created if missing), or in defaultDataDir() when none is given.
  static PreferenceStore openInDataDir(const std::optional<std::filesystem::path>& dataDir = {});
  // A store that keeps nothing after it is destroyed (tests, fallbacks). It is the cache
  // alone: no SQLite connection.
  static PreferenceStore inMemory();

  // "$XDG_DATA_HOME/afterhours", else "$HOME/.local/share/afterhours"; empty when neither
  // variable gives an absolute path (and the password database has no home either).
  static std::filesystem::path defaultDataDir();
  // The same rule over given values, so it can be checked without touching the environment.
  static std::filesystem::path dataDirFor(std::string_view xdgDataHome, std::string_view home);

  PreferenceStore(PreferenceStore&& other) noexcept;
  PreferenceStore& operator=(PreferenceStore&& other) noexcept;
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;
  ~PreferenceStore();

  int32_t getInt(std::string_view key, int32_t fallback = 0) const;
  float getFloat(std::string_view key, float fallback = 0.0f) const;
  std::string getString(std::string_view key, std::string_view fallback = {}) const;
  bool hasKey(std::string_view key) const;

  // Each returns true once the change is committed to the file (always true in memory).
  bool setInt(std::string_view key, int32_t value);
  bool setFloat(std::string_view key, float value);
  bool setString(std::string_view key, std::string_view value);
  bool deleteKey(std::string_view key);
  bool deleteAll();

  // Tries now to save the changes kept while the file could not be written; true when none
  // are left unsaved.
  bool flush();
  // Changes (keys set or deleted, a wipe) kept in memory and not yet in the file.
  size_t unsaved() const { return pending_.size() + (pendingWipe_ ? 1 : 0); }
  // Why writes cannot reach the file now, as SQLite or the store put it; empty when they can.
  const std::string& condition() const { return condition_; }

  size_t size() const { return cache_.size(); }
  // True when the store belongs to a file that writes reach, now or once a condition clears
  // (false for in-memory stores and fallbacks).
  bool persistent() const { return !file_.empty(); }
  // The file the store writes to; empty in memory.
  const std::filesystem::path& file() const { return file_; }
  // Where a damaged file was moved when this store was opened; empty if it was not.
  const std::filesystem::path& keptAside() const { return keptAside_; }

 private:
  using Value = std::variant<int32_t, float, std::string>;
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Cache = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;
  // A key's change not yet in the file: its new value, or nullopt for a deletion.
  using Pending = std::unordered_map<std::string, std::optional<Value>, KeyHash, std::equal_to<>>;
  enum class OpenResult { Ok, Damaged, Condition };

  PreferenceStore() = default;
  OpenResult connect(const std::string& path, bool exclusive, Cache& rows, std::string& reason);
  bool reconnect();
  void closeDb();
  bool write(std::string_view key, Value value);
  bool save(bool now, bool quiet = false);
  bool commitPending(std::string& why);
  void remember(std::string_view key, Value value);
  void moveFrom(PreferenceStore& other) noexcept;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  sqlite3_stmt* eraseAll_ = nullptr;
  int lastRc_ = 0;
  Cache cache_;
  Pending pending_;
  bool pendingWipe_ = false;
  // False when the file could not be read at open: its keys join the cache once it can be.
  bool fileRead_ = true;
  std::string vfs_;
  std::string condition_;
  bool conditionSaid_ = false;
  bool walWarned_ = false;
  std::chrono::steady_clock::time_point nextRetry_{};
  std::filesystem::path file_;
  std::filesystem::path keptAside_;
};

// The process-wide store the engine and game read. Until something is installed it is an
// in-memory store, which is what tests want.
PreferenceStore& prefs();
// Installs `store` as the current one and hands back the previous one. References from
// prefs() stay valid: the current store is replaced in place.
PreferenceStore setPrefs(PreferenceStore store);

// Installs a store for a scope (an in-memory one unless given) and restores the previous.
class ScopedPrefs {
 public:
  ScopedPrefs();
  explicit ScopedPrefs(PreferenceStore store);
  ~ScopedPrefs();
  ScopedPrefs(const ScopedPrefs&) = delete;
  ScopedPrefs& operator=(const ScopedPrefs&) = delete;

 private:
  PreferenceStore previous_;
};

}  // namespace ah
