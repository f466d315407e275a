/*
 * Checks a store of int, float and string values that keeps a cache in memory and, when opened on
 * a path, an SQLite file behind it. The basic rules run against both kinds. The later tests reopen
 * a file, change it through a second SQLite connection, kill a writing process or damage the
 * bytes, and then look at what a fresh open finds. Log entries are shared state, so tests that
 * look at warnings or errors create a LogCapture first. Each temporary folder is declared before
 * the stores inside it, so the stores are destroyed first.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "tests/support/TempDir.h"

namespace ah {
namespace {

namespace fs = std::filesystem;

using test::TempDir;

// Binary mode keeps the bytes exact. A file that can't be opened gives an empty string and no
// error, so a caller can't tell a missing file from an empty one.
std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Truncation means a shorter text leaves no tail of the old file. The temporary stream closes at
// the end of the statement, so the bytes are out before the caller opens the file again.
void writeBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Looks for the full path, so a warning about some other file doesn't count.
bool warningNames(const fs::path& file) {
  for (const LogEntry& e : Log::entries()) {
    if (e.level == LogLevel::Warning && e.message.find(file.string()) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// A plain substring search: an empty part is found in any message, so it asks just for some
// warning.
bool warned(std::string_view part) {
  for (const LogEntry& e : Log::entries()) {
    if (e.level == LogLevel::Warning && e.message.find(part) != std::string::npos) return true;
  }
  return false;
}

size_t countAtLevel(LogLevel level) {
  size_t n = 0;
  // The comparison adds 1 for a match and 0 otherwise.
  for (const LogEntry& e : Log::entries()) n += e.level == level;
  return n;
}

// Runs `sql` on the file through a connection of its own, as another program would.
void rawExec(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  // ASSERT returns from this helper alone. The calling test runs on, with the failure recorded.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
  // The message belongs to SQLite and must be released with sqlite3_free, so it is copied first.
  // The result is asserted after the close, because a failed ASSERT returns at once and would
  // leave the connection open.
  std::string message = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

// The basic rules must hold the same whether the store is the cache alone or a file.
class PreferenceStoreRules : public ::testing::TestWithParam<bool> {
 protected:
  // The fixture is built anew for each test, so the file doesn't exist yet and both kinds start
  // empty.
  PreferenceStore makeStore() {
    return GetParam() ? PreferenceStore::open(dir.path() / "prefs.sqlite")
                      : PreferenceStore::inMemory();
  }
  LogCapture capture;
  TempDir dir{"ah-prefs"};
};

TEST_P(PreferenceStoreRules, AbsentKeysReadAsDefaults) {
  PreferenceStore store = makeStore();
  // Also stops the file run from passing by accident on a store that fell back to memory.
  EXPECT_EQ(store.persistent(), GetParam());
  EXPECT_FALSE(store.hasKey("volume"));
  EXPECT_EQ(store.getInt("volume"), 0);
  EXPECT_EQ(store.getFloat("volume"), 0.0f);
  EXPECT_EQ(store.getString("volume"), "");
  EXPECT_EQ(store.getInt("volume", 7), 7);
  EXPECT_EQ(store.getString("volume", "x"), "x");
}

TEST_P(PreferenceStoreRules, AKeyHoldsOneValueOfOneType) {
  PreferenceStore store = makeStore();
  ASSERT_TRUE(store.setInt("level", 3));
  EXPECT_EQ(store.getFloat("level"), 0.0f) << "an int read as float gives the default";
  EXPECT_EQ(store.getString("level"), "");
  ASSERT_TRUE(store.setFloat("level", 2.5f));
  EXPECT_EQ(store.getInt("level"), 0) << "the float replaced the int";
  EXPECT_EQ(store.getFloat("level"), 2.5f);
  ASSERT_TRUE(store.setString("level", "two"));
  EXPECT_EQ(store.getFloat("level", -1.0f), -1.0f);
  EXPECT_EQ(store.getString("level"), "two");
  // Three writes of three types still leave one entry, since each replaced the one before.
  EXPECT_EQ(store.size(), 1u);
}

TEST_P(PreferenceStoreRules, KeysAreCaseSensitive) {
  PreferenceStore store = makeStore();
  store.setInt("Score", 1);
  store.setInt("score", 2);
  store.setInt("SCORE", 3);
  EXPECT_EQ(store.getInt("Score"), 1);
  EXPECT_EQ(store.getInt("score"), 2);
  EXPECT_EQ(store.getInt("SCORE"), 3);
  EXPECT_FALSE(store.hasKey("sCore"));
}

TEST_P(PreferenceStoreRules, DeleteKeyAndDeleteAll) {
  PreferenceStore store = makeStore();
  store.setInt("a", 1);
  store.setString("b", "bee");
  store.setFloat("c", 0.5f);
  EXPECT_TRUE(store.deleteKey("a"));
  // Deleting a key that was never written counts as success, and the last line of the test shows
  // that it logs no warning either.
  EXPECT_TRUE(store.deleteKey("never-written"));
  EXPECT_FALSE(store.hasKey("a"));
  EXPECT_EQ(store.getInt("a", 9), 9);
  EXPECT_TRUE(store.hasKey("b"));
  EXPECT_TRUE(store.deleteAll());
  EXPECT_EQ(store.size(), 0u);
  EXPECT_FALSE(store.hasKey("b"));
  // A store emptied by deleteAll must go on taking writes, also under a key that was deleted
  // earlier.
  store.setInt("a", 4);
  EXPECT_EQ(store.getInt("a"), 4);
  EXPECT_EQ(countAtLevel(LogLevel::Warning), 0u);
}

// Bool() yields false and true, so each rule runs twice, under names such as
// Backing/PreferenceStoreRules.KeysAreCaseSensitive/File.
INSTANTIATE_TEST_SUITE_P(Backing, PreferenceStoreRules, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "File" : "Memory"; });

TEST(PreferenceStore, EveryKindOfValueSurvivesAReopen) {
  LogCapture capture;
  TempDir dir{"ah-prefs"};
  const fs::path file = dir.path() / "prefs.sqlite";
  // The length is given because construction from the literal alone would stop at the NUL and
  // leave just "a".
  const std::string withNul("a\0b", 3);
  {
    // The inner scope destroys this store before the second open, so the values checked below have
    // to come from the file.
    PreferenceStore store = PreferenceStore::open(file);
    ASSERT_TRUE(store.persistent());
    store.setInt("min", std::numeric_limits<int32_t>::min());
    store.setInt("max", std::numeric_limits<int32_t>::max());
    store.setFloat("tiny", std::numeric_limits<float>::denorm_min());
    store.setFloat("third", 1.0f / 3.0f);
    store.setFloat("inf", -std::numeric_limits<float>::infinity());
    // SQLite turns a bound NaN into NULL, so a NaN written as a plain REAL would not come back as
    // a number.
    store.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    store.setFloat("whole", 2.0f);
    store.setString("empty", "");
    store.setString("utf8", "Привет 你好");
    store.setString(withNul, withNul);
    store.setInt("", 5);
    // A key is a bound parameter, never SQL text.
    store.setString("x'); DROP TABLE prefs; --", "quote");
    // The second write changes the type as well as the value; after the reopen the string must be
    // the one that is left.
    store.setInt("changed", 1);
    store.setString("changed", "now a string");
    store.setInt("deleted", 1);
    store.deleteKey("deleted");
  }
  PreferenceStore store = PreferenceStore::open(file);
  EXPECT_EQ(store.getInt("min"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(store.getInt("max"), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(store.getFloat("tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(store.getFloat("third"), 1.0f / 3.0f);
  EXPECT_EQ(store.getFloat("inf"), -std::numeric_limits<float>::infinity());
  // NaN is unequal to itself, so EXPECT_EQ could not pass here.
  EXPECT_TRUE(std::isnan(store.getFloat("nan")));
  EXPECT_EQ(store.getFloat("whole"), 2.0f);
  EXPECT_EQ(store.getInt("whole"), 0) << "a whole float stays a float";
  EXPECT_TRUE(store.hasKey("empty"));
  EXPECT_EQ(store.getString("empty", "absent"), "");
  EXPECT_EQ(store.getString("utf8"), "Привет 你好");
  EXPECT_EQ(store.getString(withNul), withNul);
  EXPECT_EQ(store.getInt(""), 5);
  EXPECT_EQ(store.getString("x'); DROP TABLE prefs; --"), "quote");
  EXPECT_EQ(store.getString("changed"), "now a string");
  EXPECT_FALSE(store.hasKey("deleted"));
  // Seven numbers from "min" to "whole", five entries from "empty" to the quoted key, and
  // "changed", which counts once though written twice, make 13. "deleted" must not be among them.
  EXPECT_EQ(store.size(), 13u);
  EXPECT_EQ(countAtLevel(LogLevel::Warning) + countAtLevel(LogLevel::Error), 0u);
}

TEST(PreferenceStore, ReadsComeFromTheCache) {
  LogCapture capture;
  TempDir dir{"ah-prefs"};
  const fs::path file = dir.path() / "prefs.sqlite";
  PreferenceStore store = PreferenceStore::open(file);
  store.setInt("lives", 3);
  // The file now says 9 while the open store still answers 3, so getInt does not go back to the
  // file.
  rawExec(file, "UPDATE prefs SET value = 9 WHERE key = 'lives'");
  EXPECT_EQ(store.getInt("lives"), 3);
}

// The child writes through a file store and reports each write once the call has returned;
// the parent kills it at once, without letting it close anything.
TEST(PreferenceStore, AcknowledgedWritesSurviveAKilledProcess) {
  LogCapture capture;
  TempDir dir{"ah-prefs"};
  const fs::path file = dir.path() / "prefs.sqlite";
  {
    // Puts "gone" on disk before the fork, so the child deletes a key that an earlier run saved.
    // The scope closes the store first, since an SQLite connection must not be carried across a
    // fork.
    PreferenceStore store = PreferenceStore::open(file);
    store.setInt("gone", 1);
  }
  int acks[2];
  ASSERT_EQ(pipe(acks), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // With its copy of the read end closed, the child's writes fail once the parent is gone, where
    // they would otherwise fill a pipe that nobody empties.
    close(acks[0]);
    PreferenceStore store = PreferenceStore::open(file);
    bool ok = store.persistent() && store.setInt("lives", 3) && store.setFloat("volume", 0.25f) &&
              store.setString("name", "Ann") && store.deleteKey("gone");
    char c = ok ? 'y' : 'n';
    // _exit skips the destructors and exit handlers that the child inherited from the test
    // process.
    if (write(acks[1], &c, 1) != 1) _exit(1);
    // Runs until the kill. A number goes into the pipe only after setInt has returned true for it,
    // so each number the parent reads stands for a finished write.
    for (int32_t i = 1;; ++i) {
      if (!store.setInt("counter", i)) _exit(1);
      if (write(acks[1], &i, sizeof i) != sizeof i) _exit(1);
    }
  }
  // While the parent held a write end, read would never report the end of the pipe, and a child
  // that died early would hang the test. Now read returns 0 and the assertion fails.
  close(acks[1]);
  // The pointer holds the address of a local, and its deleter frees nothing: it kills the child
  // and waits for it. That covers the early return of a failed ASSERT too, so no path leaves the
  // child running.
  std::unique_ptr<pid_t, std::function<void(pid_t*)>> reaper(&child, [](pid_t* pid) {
    kill(*pid, SIGKILL);
    waitpid(*pid, nullptr, 0);
  });
  char ready = 0;
  ASSERT_EQ(read(acks[0], &ready, 1), 1);
  ASSERT_EQ(ready, 'y');
  int32_t last = 0;
  // The numbers arrive as 1, 2, 3 and so on, so the loop ends with last at 200. Writes this small
  // go into a pipe in one piece, so a read doesn't get half a number.
  while (last < 200) {
    ASSERT_EQ(read(acks[0], &last, sizeof last), static_cast<ssize_t>(sizeof last));
  }
  // Kills the child and waits until it has ended, so nobody else has the file open at the reopen
  // below.
  reaper.reset();
  close(acks[0]);

  PreferenceStore store = PreferenceStore::open(file);
  // A file left behind by a killed writer must be recovered in place, not treated as damaged.
  EXPECT_TRUE(store.keptAside().empty());
  EXPECT_EQ(store.getInt("lives"), 3);
  EXPECT_EQ(store.getFloat("volume"), 0.25f);
  EXPECT_EQ(store.getString("name"), "Ann");
  EXPECT_FALSE(store.hasKey("gone"));
  // The child may have finished more writes than the parent read, so the counter can be above 200
  // but not below.
  EXPECT_GE(store.getInt("counter"), last);
  EXPECT_EQ(countAtLevel(LogLevel::Warning) + countAtLevel(LogLevel::Error), 0u);
}

// One way to spoil a store file: make leaves the bad file at the path it is given, and name
// becomes the last part of the test's name.
struct Damage {
  const char* name;
  std::function<void(const fs::path&)> make;
  const char* reason = "";  // in the warning
};

// A real store with enough keys to span several pages, closed so the file holds everything.
void makeLargeStore(const fs::path& file) {
  PreferenceStore store = PreferenceStore::open(file);
  // 400 values of 100 bytes are 40,000 bytes, about ten pages at SQLite's default page size of
  // 4096.
  for (int i = 0; i < 400; ++i) store.setString(fmt::format("key{}", i), std::string(100, 'v'));
}

class DamagedStore : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedStore, IsKeptAsideAndReplacedByAnEmptyStore) {
  LogCapture capture;
  TempDir dir{"ah-prefs"};
  const fs::path file = dir.path() / "prefs.sqlite";
  GetParam().make(file);
  // Taken before the open, because the open moves the file away and puts a new one in its place.
  const std::string damagedBytes = readBytes(file);

  PreferenceStore store = PreferenceStore::open(file);
  EXPECT_TRUE(warningNames(file));
  EXPECT_TRUE(warned(GetParam().reason)) << GetParam().reason;
  ASSERT_TRUE(store.persistent());
  ASSERT_FALSE(store.keptAside().empty());
  EXPECT_EQ(store.keptAside().parent_path(), dir.path());
  // rfind with position 0 tries the start of the name only, so a result of 0 means that the name
  // begins with this prefix.
  EXPECT_EQ(store.keptAside().filename().string().rfind("prefs.sqlite.damaged-", 0), 0u);
  // Comparing inside EXPECT_TRUE makes a failure print the message instead of two binary files.
  EXPECT_TRUE(readBytes(store.keptAside()) == damagedBytes) << "the kept file was changed";
  EXPECT_EQ(store.size(), 0u);
  EXPECT_TRUE(store.setInt("lives", 2));
  // Assigning an in-memory store drops the one that had the file open, so the next open works on a
  // closed file.
  store = PreferenceStore::inMemory();

  // The warning about the damage is still in the log and would be counted at the end of the test.
  Log::clear();
  PreferenceStore again = PreferenceStore::open(file);
  EXPECT_TRUE(again.keptAside().empty());
  EXPECT_EQ(again.getInt("lives"), 2);
  EXPECT_EQ(countAtLevel(LogLevel::Warning), 0u);
}

// The cases run from bytes that are no database, through sound databases with the wrong identity,
// tables or version, to real stores with pages cut off or overwritten.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedStore,
    ::testing::Values(
        Damage{"Garbage",
               [](const fs::path& f) { writeBytes(f, std::string(3000, '\x5a') + "garbage"); },
               "file is not a database"},
        Damage{"ForeignDatabase",
               [](const fs::path& f) { rawExec(f, "CREATE TABLE scores(name, points)"); },
               "not a preference store"},
        Damage{"OurIdWrongTable",
               [](const fs::path& f) {
                 // The expected reason concerns the schema, so a matching id and version are not
                 // enough: the columns of prefs are looked at as well.
                 rawExec(f,
                         "CREATE TABLE prefs(name); PRAGMA application_id=1095258195;"
                         "PRAGMA user_version=1;");
               },
               "not our schema"},
        Damage{"OurIdNoTable",
               [](const fs::path& f) {
                 // Same id and version, but no prefs at all, which must give a different message
                 // from a prefs of the wrong shape.
                 rawExec(f,
                         "CREATE TABLE other(name); PRAGMA application_id=1095258195;"
                         "PRAGMA user_version=1;");
               },
               "the prefs table is missing"},
        Damage{"UnknownVersion",
               [](const fs::path& f) {
                 // Starts from a real store, so the version is the one thing wrong with it. The
                 // temporary store is gone by the end of the statement, before the second
                 // connection opens the file.
                 PreferenceStore::open(f).setInt("lives", 1);
                 rawExec(f, "PRAGMA user_version=7;");
               },
               "unknown store version 7"},
        Damage{"Truncated",
               [](const fs::path& f) {
                 makeLargeStore(f);
                 // The first half survives, header included, so the start of the file still looks
                 // like a real store.
                 fs::resize_file(f, fs::file_size(f) / 2);
               }},
        Damage{"TornPage",
               [](const fs::path& f) {
                 makeLargeStore(f);
                 std::string bytes = readBytes(f);
                 // Overwrites the 592 bytes from 4104 to 4695, inside the second page when pages
                 // are 4096 bytes. The first page, with the SQLite header, stays whole, so
                 // checking the header alone would not find this.
                 for (size_t i = 4096 + 8; i < 4096 + 600; ++i) bytes[i] = '\x7f';
                 writeBytes(f, bytes);
               }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(PreferenceStore, ASecondDamageNeverOverwritesTheFirstKeptFile) {
  LogCapture capture;
  TempDir dir{"ah-prefs"};
  const fs::path file = dir.path() / "prefs.sqlite";
  writeBytes(file, "first damage, long enough to be no database at all.........");
  // The temporary store closes at the end of the statement, and the next writeBytes then spoils
  // the new file it left at the same path.
  fs::path first = PreferenceStore::open(file).keptAside();
  writeBytes(file, "second damage, just as unreadable as the first one was......");
  fs::path second = PreferenceStore::open(file).keptAside();
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(readBytes(first).rfind("first damage", 0), 0u);
  EXPECT_EQ(readBytes(second).rfind("second damage", 0), 0u);
}

TEST(PreferenceStore, AnUnusableFolderFallsBackToMemory) {
  LogCapture capture;
  TempDir dir{"ah-prefs"};
  // A plain file stands where the folder should be, so nothing can be created below it, whatever
  // rights the test runs with.
  writeBytes(dir.path() / "not-a-folder", "x");
  PreferenceStore store = PreferenceStore::openInDataDir(dir.path() / "not-a-folder");
  EXPECT_FALSE(store.persistent());
  EXPECT_EQ(countAtLevel(LogLevel::Error), 1u);
  EXPECT_TRUE(store.setInt("lives", 1));
  EXPECT_EQ(store.getInt("lives"), 1);
}

TEST(PreferenceStore, OpensInTheGivenDataFolder) {
  LogCapture capture;
  TempDir dir{"ah-prefs"};
  // Neither level exists yet, so openInDataDir has to create both.
  const fs::path folder = dir.path() / "nested" / "afterhours";
  {
    PreferenceStore store = PreferenceStore::openInDataDir(folder);
    EXPECT_EQ(store.file(), folder / "prefs.sqlite");
    store.setInt("lives", 1);
  }
  EXPECT_TRUE(fs::exists(folder / "prefs.sqlite"));
  EXPECT_EQ(PreferenceStore::openInDataDir(folder).getInt("lives"), 1);
}

TEST(PreferenceStore, DataFolderFollowsTheBaseDirectoryRules) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // An absolute XDG_DATA_HOME wins. A relative one is ignored: "relative/data" with "/home/ann"
  // gives "/home/ann/.local/share/afterhours". With no absolute path in either, the result is an
  // empty path.
  const Case cases[] = {
      {"/data", "/home/ann", "/data/afterhours"},
      {"", "/home/ann", "/home/ann/.local/share/afterhours"},
      {"relative/data", "/home/ann", "/home/ann/.local/share/afterhours"},
      {"", "", ""},
      {"", "relative", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PreferenceStore::dataDirFor(c.xdg, c.home), fs::path(c.expected))
        << "XDG_DATA_HOME='" << c.xdg << "' HOME='" << c.home << "'";
  }
}

TEST(PreferenceStore, ScopedPrefsInstallsAndRestoresTheCurrentStore) {
  ScopedPrefs outer;
  // Taken while outer is in place and kept across the inner scope, to show that prefs() refers to
  // one lasting object whose contents are swapped.
  PreferenceStore& current = prefs();
  current.setInt("lives", 1);
  {
    ScopedPrefs inner;
    EXPECT_FALSE(prefs().hasKey("lives"));
    prefs().setInt("lives", 2);
    EXPECT_EQ(current.getInt("lives"), 2) << "the reference follows the current store";
  }
  EXPECT_EQ(prefs().getInt("lives"), 1);
  PreferenceStore mine = PreferenceStore::inMemory();
  mine.setString("name", "Ann");
  // setPrefs hands back the store it replaced, so its values live on in the caller's hands and can
  // be put back with a second call.
  PreferenceStore previous = setPrefs(std::move(mine));
  EXPECT_EQ(prefs().getString("name"), "Ann");
  EXPECT_EQ(previous.getInt("lives"), 1);
  setPrefs(std::move(previous));
  EXPECT_EQ(prefs().getInt("lives"), 1);
}

}  // namespace
}  // namespace ah
