/*
 * Checks that a preference store survives trouble with its file: a full disk, missing permissions,
 * a lock held elsewhere or no shared memory. A thin SQLite file layer passes calls on to the
 * default one, except where the global fault switches tell it to fail. The tests write a good
 * store through the default layer, set a fault, open the store again through the shim, and check
 * what the session reads, keeps and reports. They then clear the fault and reopen the file through
 * the default layer to see what was really saved.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "tests/support/TempDir.h"

namespace ah {
namespace {

namespace fs = std::filesystem;

// A SQLite file layer over the default one that makes the disk's conditions on demand. File
// permissions mean nothing to root, and a full disk cannot be had on demand, so the layer
// answers the way the real one does under each condition.
struct Faults {
  int writeError = SQLITE_OK;  // every write and truncate fails with this
  bool readOnlyFile = false;   // the store opens read-only, as a file without write permission does
  bool readOnlyFolder = false; // no new file (journal, log, shared memory) can be made beside it
  bool noSharedMemory = false; // the file system cannot map the log's index
  bool noAccess = false;       // the store cannot be opened at all, as without read permission
};
// Read by the shim while a store is open, so a test can change the condition under it. The write
// fault acts on the next write, but no access, read-only file and missing shared memory are
// decided when a file is opened.
Faults faults;

// SQLite allocates this as raw memory of szOsFile bytes and handles it as a sqlite3_file, so
// `base` must stay the first member. No constructor runs, which is why the name is a pointer made
// in shimOpen and deleted in shimClose.
struct ShimFile {
  sqlite3_file base;
  sqlite3_file* real;
  std::string* name;
};

// A null name asks for the default layer. That stays the real one because the shim is not
// registered as the default; otherwise the calls would loop back here.
sqlite3_vfs* realVfs() { return sqlite3_vfs_find(nullptr); }
sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }
const sqlite3_io_methods& io(sqlite3_file* f) { return *real(f)->pMethods; }

// Releases what shimOpen allocated for the file. The ShimFile itself belongs to SQLite and is not
// freed here.
int shimClose(sqlite3_file* f) {
  auto* s = reinterpret_cast<ShimFile*>(f);
  const int rc = s->real->pMethods ? s->real->pMethods->xClose(s->real) : SQLITE_OK;
  sqlite3_free(s->real);
  delete s->name;
  return rc;
}
int shimRead(sqlite3_file* f, void* b, int n, sqlite3_int64 at) { return io(f).xRead(real(f), b, n, at); }
int shimWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 at) {
  // The error is returned before the real file is touched, so a failed write leaves its bytes
  // exactly as they were.
  return faults.writeError != SQLITE_OK ? faults.writeError : io(f).xWrite(real(f), b, n, at);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) {
  return faults.writeError != SQLITE_OK ? faults.writeError : io(f).xTruncate(real(f), size);
}
int shimSync(sqlite3_file* f, int flags) { return io(f).xSync(real(f), flags); }
int shimFileSize(sqlite3_file* f, sqlite3_int64* size) { return io(f).xFileSize(real(f), size); }
int shimLock(sqlite3_file* f, int level) { return io(f).xLock(real(f), level); }
int shimUnlock(sqlite3_file* f, int level) { return io(f).xUnlock(real(f), level); }
int shimCheckReserved(sqlite3_file* f, int* out) { return io(f).xCheckReservedLock(real(f), out); }
int shimFileControl(sqlite3_file* f, int op, void* arg) { return io(f).xFileControl(real(f), op, arg); }
int shimSectorSize(sqlite3_file* f) { return io(f).xSectorSize(real(f)); }
int shimDevice(sqlite3_file* f) { return io(f).xDeviceCharacteristics(real(f)); }
int shimShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  const std::string& name = *reinterpret_cast<ShimFile*>(f)->name;
  std::error_code ec;
  // An index file that already exists can still be mapped in a read-only folder; only making a new
  // one is refused.
  if (faults.readOnlyFolder && !fs::exists(name + "-shm", ec)) return SQLITE_CANTOPEN;
  return io(f).xShmMap(real(f), page, size, extend, out);
}
int shimShmLock(sqlite3_file* f, int offset, int n, int flags) { return io(f).xShmLock(real(f), offset, n, flags); }
void shimShmBarrier(sqlite3_file* f) { io(f).xShmBarrier(real(f)); }
int shimShmUnmap(sqlite3_file* f, int del) { return io(f).xShmUnmap(real(f), del); }
int shimFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return io(f).xFetch(real(f), at, n, out); }
int shimUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return io(f).xUnfetch(real(f), at, p); }

// The entries are matched by position, so they must follow the member order of sqlite3_io_methods.
// Version 3 tells SQLite that the shared memory and fetch methods at the end are present.
const sqlite3_io_methods kWithSharedMemory = {
    3,           shimClose,   shimRead,    shimWrite,      shimTruncate, shimSync,        shimFileSize,
    shimLock,    shimUnlock,  shimCheckReserved, shimFileControl, shimSectorSize, shimDevice, shimShmMap,
    shimShmLock, shimShmBarrier, shimShmUnmap, shimFetch, shimUnfetch};
// Version 1 methods have no shared memory at all.
const sqlite3_io_methods kWithoutSharedMemory = {
    1,        shimClose,  shimRead,          shimWrite,       shimTruncate,   shimSync,   shimFileSize,
    shimLock, shimUnlock, shimCheckReserved, shimFileControl, shimSectorSize, shimDevice, nullptr,
    nullptr,  nullptr,    nullptr,           nullptr,         nullptr};

// Applies the faults that belong to opening, then opens the real file in memory of its own and
// ties it to the shim. The main database is told apart from journals and logs by its flag, as most
// of these faults concern only one of the two kinds.
int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* s = reinterpret_cast<ShimFile*>(file);
  // SQLite calls xClose after a failed open if the methods are set. Leaving them null until the
  // end keeps shimClose away from a half-built file.
  s->base.pMethods = nullptr;
  const bool mainDb = flags & SQLITE_OPEN_MAIN_DB;
  if (faults.noAccess && mainDb) return SQLITE_CANTOPEN;
  std::error_code ec;
  // SQLite passes a null name for temporary files, so the name is checked before it is used. Files
  // that already exist may still be opened.
  if (faults.readOnlyFolder && !mainDb && (flags & SQLITE_OPEN_CREATE) && name && !fs::exists(name, ec)) {
    return SQLITE_CANTOPEN;
  }
  if (faults.readOnlyFile && mainDb && (flags & SQLITE_OPEN_READWRITE)) {
    // Create has to go together with read-write, because SQLite allows it only in that
    // combination. The real layer then reports the read-only result through outFlags.
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  }
  s->real = static_cast<sqlite3_file*>(sqlite3_malloc(realVfs()->szOsFile));
  // Zeroed so that pMethods is null if the real open fails before setting it; the check below
  // depends on that.
  std::memset(s->real, 0, static_cast<size_t>(realVfs()->szOsFile));
  const int rc = realVfs()->xOpen(realVfs(), name, s->real, flags, outFlags);
  if (rc != SQLITE_OK) {
    // A layer may set its methods even when opening fails, and the file must then still be closed
    // before its memory is freed.
    if (s->real->pMethods) s->real->pMethods->xClose(s->real);
    sqlite3_free(s->real);
    return rc;
  }
  s->name = new std::string(name ? name : "");
  // Set last, once the real file and the name are both in place. Only the main database needs the
  // reduced table, since shared memory is asked for through it.
  s->base.pMethods = mainDb && faults.noSharedMemory ? &kWithoutSharedMemory : &kWithSharedMemory;
  return SQLITE_OK;
}
int shimDelete(sqlite3_vfs*, const char* name, int sync) {
  // Removing a file changes its folder, so a read-only folder refuses this too, even for a journal
  // that exists.
  if (faults.readOnlyFolder) return SQLITE_IOERR_DELETE;
  return realVfs()->xDelete(realVfs(), name, sync);
}
int shimAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  return realVfs()->xAccess(realVfs(), name, flags, out);
}
int shimFullPath(sqlite3_vfs*, const char* name, int n, char* out) {
  return realVfs()->xFullPathname(realVfs(), name, n, out);
}
int shimRandomness(sqlite3_vfs*, int n, char* out) { return realVfs()->xRandomness(realVfs(), n, out); }
int shimSleep(sqlite3_vfs*, int us) { return realVfs()->xSleep(realVfs(), us); }
int shimCurrentTime(sqlite3_vfs*, double* out) { return realVfs()->xCurrentTime(realVfs(), out); }
int shimLastError(sqlite3_vfs*, int n, char* out) { return realVfs()->xGetLastError(realVfs(), n, out); }

constexpr const char* kVfs = "ah-conditions";

void registerShim() {
  // SQLite keeps the pointer it is given, so the structure must live as long as the program does.
  static sqlite3_vfs vfs = [] {
    sqlite3_vfs v{};
    // Version 1 ends at xGetLastError, so the later members may stay null.
    v.iVersion = 1;
    v.szOsFile = sizeof(ShimFile);
    v.mxPathname = realVfs()->mxPathname;
    v.zName = kVfs;
    v.xOpen = shimOpen;
    v.xDelete = shimDelete;
    v.xAccess = shimAccess;
    v.xFullPathname = shimFullPath;
    v.xRandomness = shimRandomness;
    v.xSleep = shimSleep;
    v.xCurrentTime = shimCurrentTime;
    v.xGetLastError = shimLastError;
    return v;
  }();
  // Each test calls this, and only the first call registers. The 0 keeps the layer from becoming
  // the default, so stores opened without its name do not meet the faults.
  if (!sqlite3_vfs_find(kVfs)) {
    ASSERT_EQ(sqlite3_vfs_register(&vfs, 0), SQLITE_OK);
  }
}

std::string readBytes(const fs::path& p) {
  // Binary mode, so that the bytes compare exactly on platforms that translate line ends.
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

size_t warningsNaming(const fs::path& file) {
  size_t n = 0;
  // Counts only warnings that mention this file, so other log lines do not disturb the check that
  // a condition is reported once.
  for (const LogEntry& e : Log::entries()) n += e.level == LogLevel::Warning && e.message.find(file.string()) != std::string::npos;
  return n;
}
bool warned(std::string_view part) {
  for (const LogEntry& e : Log::entries()) {
    if (e.level == LogLevel::Warning && e.message.find(part) != std::string::npos) return true;
  }
  return false;
}

// Goes through the default layer, so the faults do not apply. The message is copied and the
// database closed before the final check, which returns early when it fails.
void exec(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
  const std::string message = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Another program holding the store's lock, as a second copy of the game or a backup tool would.
class OtherProgram {
 public:
  explicit OtherProgram(const fs::path& file) {
    sqlite3_open(file.c_str(), &db_);
    // If the file uses a write-ahead log, BEGIN EXCLUSIVE alone still lets others read. The
    // exclusive locking mode, set before the file is first used, shuts readers out as well.
    sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr);
  }
  ~OtherProgram() { letGo(); }
  // May be called twice: the test lets go early and the destructor calls it again, when the null
  // pointer makes it do nothing.
  void letGo() {
    if (!db_) return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Each condition leaves a good store as it is: the session reads what it holds, writes are kept
// (and reported once) while the condition lasts, and saved once it clears.
TEST(PreferenceConditions, AGoodStoreIsKeptReadAndWrittenOnceTheConditionClears) {
  registerShim();
  struct Case {
    const char* what;
    bool rollbackJournal;        // the store was left in rollback-journal mode
    std::function<void()> start; // sets the condition (the other program is started apart)
    bool locked;
    bool writesWork;             // while the condition lasts
    const char* message;         // in the one warning; empty when none is due
  };
  // The writes are expected to fail in all but the last two cases. Those two differ in the
  // warning: a rollback journal is nothing to report, while missing shared memory is reported
  // although saving works.
  const std::vector<Case> cases = {
      {"full disk", false, [] { faults.writeError = SQLITE_FULL; }, false, false, "database or disk is full"},
      {"full disk, rollback journal", true, [] { faults.writeError = SQLITE_FULL; }, false, false,
       "database or disk is full"},
      {"disk I/O error", false, [] { faults.writeError = SQLITE_IOERR_WRITE; }, false, false, "disk I/O error"},
      {"read-only file", false, [] { faults.readOnlyFile = true; }, false, false, "the file is read-only"},
      {"read-only folder", false, [] { faults.readOnlyFolder = true; }, false, false, "unable to open database file"},
      {"read-only folder, rollback journal", true, [] { faults.readOnlyFolder = true; }, false, false,
       "unable to open database file"},
      {"locked by another program", false, [] {}, true, false, "database is locked"},
      {"rollback journal", true, [] {}, false, true, ""},
      {"no shared memory for the log", false, [] { faults.noSharedMemory = true; }, false, true, "cannot be shared"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture capture;
    test::TempDir dir{"ah-prefcond"};
    const fs::path file = dir / "prefs.sqlite";
    {
      // Closed at the end of this block, so the file is complete and unlocked before the condition
      // is set.
      PreferenceStore store = PreferenceStore::open(file);
      store.setInt("lives", 3);
      store.setString("name", "Ann");
    }
    if (c.rollbackJournal) exec(file, "PRAGMA journal_mode=DELETE");
    // Taken after the change of journal mode, which alters the file, and before the condition
    // begins, so any later difference comes from the session under test.
    const std::string before = readBytes(file);
    faults = {};
    c.start();
    auto other = c.locked ? std::make_unique<OtherProgram>(file) : nullptr;

    PreferenceStore store = PreferenceStore::open(file, kVfs);
    EXPECT_TRUE(store.persistent());
    EXPECT_TRUE(store.keptAside().empty()) << "a good store was put aside";
    EXPECT_EQ(store.getInt("lives"), 3) << "the session reads what the file holds";
    EXPECT_EQ(store.getString("name"), "Ann");
    // The return value says whether the change reached the file, not whether the session took it:
    // the reads below see 4 either way.
    EXPECT_EQ(store.setInt("lives", 4), c.writesWork);
    EXPECT_EQ(store.setInt("added", 1), c.writesWork);
    EXPECT_EQ(store.getInt("lives"), 4) << "the session reads its own writes";
    if (*c.message) {
      EXPECT_EQ(warningsNaming(file), 1u) << "said once";
      EXPECT_TRUE(warned(c.message)) << (Log::entries().empty() ? "" : Log::entries().back().message);
    } else {
      EXPECT_EQ(warningsNaming(file), 0u) << (Log::entries().empty() ? "" : Log::entries().back().message);
    }
    if (!c.writesWork) {
      EXPECT_EQ(store.unsaved(), 2u);
      EXPECT_FALSE(store.condition().empty());
      // Compared inside EXPECT_TRUE so that a failure does not print two whole database files.
      EXPECT_TRUE(readBytes(file) == before) << "the file was changed";
    }

    // Both the faults and the lock must be gone before the flush, or it would meet the same
    // condition again.
    faults = {};
    if (other) other->letGo();
    EXPECT_TRUE(store.flush()) << "saved once the condition clears";
    EXPECT_EQ(store.unsaved(), 0u);
    EXPECT_TRUE(store.condition().empty());
    // Replacing the store closes its file, so the next one reads what is on disk and not what this
    // session held in memory.
    store = PreferenceStore::inMemory();

    PreferenceStore again = PreferenceStore::open(file);
    EXPECT_EQ(again.getInt("lives"), 4);
    EXPECT_EQ(again.getInt("added"), 1);
    EXPECT_EQ(again.getString("name"), "Ann");
  }
  // The switches are global, so they are put back for whichever test runs next.
  faults = {};
}

// Changes made while the file could not be written are saved when the store closes, if the
// condition has cleared by then; and a wipe waits its turn with the rest.
TEST(PreferenceConditions, KeptChangesAreSavedInOrderWhenTheStoreCloses) {
  registerShim();
  LogCapture capture;
  test::TempDir dir{"ah-prefcond"};
  const fs::path file = dir / "prefs.sqlite";
  // The temporary store closes at the end of the statement, leaving a file that holds just "old".
  PreferenceStore::open(file).setInt("old", 1);
  faults = {};
  faults.writeError = SQLITE_FULL;
  {
    PreferenceStore store = PreferenceStore::open(file, kVfs);
    // The kept changes must be replayed in the order they were made. Wipe, then new = 2, then the
    // delete of an unknown key leaves one key; a wipe replayed last would leave none.
    EXPECT_FALSE(store.deleteAll());
    EXPECT_FALSE(store.setInt("new", 2));
    EXPECT_FALSE(store.deleteKey("gone"));
    // Cleared just before the block ends, so the destructor is what saves the changes; no flush is
    // called here.
    faults = {};
  }
  PreferenceStore again = PreferenceStore::open(file);
  EXPECT_FALSE(again.hasKey("old")) << "the wipe was saved";
  EXPECT_EQ(again.getInt("new"), 2) << "and what came after it";
  EXPECT_EQ(again.size(), 1u);
}

// A file that cannot be opened at all: the session starts empty and keeps its changes; once
// the file can be reached, the keys it holds join the session's own.
TEST(PreferenceConditions, AnUnreadableFileJoinsTheSessionWhenItCanBeReached) {
  registerShim();
  LogCapture capture;
  test::TempDir dir{"ah-prefcond"};
  const fs::path file = dir / "prefs.sqlite";
  {
    PreferenceStore store = PreferenceStore::open(file);
    store.setInt("lives", 3);
    store.setInt("level", 5);
  }
  faults = {};
  faults.noAccess = true;
  PreferenceStore store = PreferenceStore::open(file, kVfs);
  EXPECT_EQ(store.size(), 0u);
  EXPECT_TRUE(warned("cannot read it either (unable to open database file) and starts empty"));
  // The file holds level 5 and the session now 6. After the flush, lives comes from the file as 3
  // and level stays 6, so joining must not overwrite a key the session has changed.
  EXPECT_FALSE(store.setInt("level", 6));
  faults = {};
  EXPECT_TRUE(store.flush());
  EXPECT_EQ(store.getInt("lives"), 3) << "the file's key joined the session";
  EXPECT_EQ(store.getInt("level"), 6) << "the session's own change wins";
  EXPECT_TRUE(Log::contains(fmt::format("preferences: {} can be written again (unable to open database file is "
                                        "over); the changes kept are saved",
                                        file.string())));
}

}  // namespace
}  // namespace ah
