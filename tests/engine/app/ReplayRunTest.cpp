#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/PreferenceStore.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct GameRun {
  int status;
  std::string output;
};

// The game without a GL driver: it runs every frame's logic without drawing, which is all a
// replay checks, in a fraction of the time.
GameRun runGame(const std::string& args) {
  const std::string cmd = "LIBGL_DRIVERS_PATH=/nonexistent __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/egl.json " +
                          std::string(AH_AFTERHOURS_EXE) + " --headless " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  const int raw = pclose(p);
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), out};
}

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

nlohmann::json readJson(const fs::path& file) { return nlohmann::json::parse(std::ifstream(file)); }
void writeJson(const fs::path& file, const nlohmann::json& j) { std::ofstream(file) << j.dump(); }

// A short run of the classroom: the door is opened at frame 100 by a click on the button in
// the top right corner (it swings for a while), the flashlight switched off with F at 200.
class ReplayRun : public ::testing::Test {
 protected:
  void SetUp() override {
    writeJson(dir_ / "script.json", nlohmann::json::parse(R"({"events": [
        {"frame": 99, "type": "mouseMove", "x": 1100, "y": 648},
        {"frame": 100, "type": "mouseDown", "button": 0}, {"frame": 102, "type": "mouseUp", "button": 0},
        {"frame": 200, "type": "keyDown", "key": "f"}, {"frame": 201, "type": "keyUp", "key": "f"}]})"));
    const GameRun r = runGame("--scene classroom --frames 300 --seed 99 --data-dir " + data("record") + " --input-script " +
                              (dir_ / "script.json").string() + " --record " + recording().string());
    ASSERT_EQ(r.status, 0) << r.output;
  }
  fs::path recording() const { return dir_ / "run.json"; }
  // Each run gets a store of its own, so one run's writes cannot reach another.
  std::string data(const std::string& name) const { return (dir_ / name).string(); }
  GameRun replay(const fs::path& file, const std::string& more = "") {
    return runGame("--data-dir " + data("replay" + std::to_string(++runs_)) + " --replay " + file.string() + " " + more);
  }
  ah::test::TempDir dir_{"ah-replay"};
  int runs_ = 0;
};

TEST_F(ReplayRun, ARecordedRunReplaysWithEveryHashEqual) {
  const nlohmann::json rec = readJson(recording());
  EXPECT_EQ(rec["seed"], 99);
  EXPECT_EQ(rec["frames"], 300);
  EXPECT_EQ(rec["hashes"].size(), 5u) << "one a second of frames";
  // The door and the light changed what was hashed along the way.
  EXPECT_NE(rec["hashes"][1]["transforms"], rec["hashes"][2]["transforms"]);
  EXPECT_NE(rec["hashes"][2]["flags"], rec["hashes"][3]["flags"]);

  // Its scene, frame count and seed come from the recording.
  const GameRun r = replay(recording());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("ran 300 frames of \"classroom\""), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("matches the recording (5 state hashes up to frame 300, seed 99)"), std::string::npos)
      << r.output;
}

TEST_F(ReplayRun, AMovedEventIsReportedAtTheFirstFrameThatDiffers) {
  struct Case {
    int from, to;
    const char* message;
  };
  for (const Case& c : {Case{100, 150, "frame 120 differs from the recording in transforms"},
                        Case{200, 250, "frame 240 differs from the recording in flags"}}) {
    nlohmann::json rec = readJson(recording());
    for (auto& e : rec["events"]) {
      if (e["frame"] == c.from) e["frame"] = c.to;
    }
    writeJson(dir_ / "moved.json", rec);
    const GameRun r = replay(dir_ / "moved.json");
    EXPECT_EQ(r.status, 3) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    // Only the first difference: the later ones follow from it.
    EXPECT_EQ(count(r.output, "differs from the recording"), 1u) << r.output;
    EXPECT_EQ(r.output.find("matches the recording"), std::string::npos) << r.output;
  }
}

TEST_F(ReplayRun, AStartOtherThanTheRecordedOneIsReported) {
  struct Case {
    const char* flags;
    int status;
    std::string message;
  };
  const std::string prefix = "replay " + recording().string() + ": ";
  for (const Case& c : {Case{"--seed 7", 3, prefix + "recorded with seed 99, this run uses seed 7"},
                        Case{"--scene sample", 3, prefix + "recorded in scene \"classroom\", this run begins in \"sample\""},
                        Case{"--seed 99 --scene classroom", 0, prefix + "matches the recording"}}) {
    const GameRun r = replay(recording(), c.flags);
    EXPECT_EQ(r.status, c.status) << c.flags << "\n" << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.flags << "\n" << r.output;
  }
}

TEST_F(ReplayRun, AReplayRunsOnTheRecordedStoreAndLeavesThePlayersAlone) {
  // The player's store has moved on since the run was recorded.
  {
    ah::PreferenceStore later = ah::PreferenceStore::openInDataDir(dir_ / "player");
    later.setInt("coins", 9);
    later.setString("extra", "x");
  }
  const GameRun r = runGame("--data-dir " + data("player") + " --replay " + recording().string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("matches the recording"), std::string::npos) << r.output;
  {
    ah::PreferenceStore after = ah::PreferenceStore::openInDataDir(dir_ / "player");
    EXPECT_EQ(after.getInt("coins"), 9);
    EXPECT_EQ(after.size(), 2u);
  }
  // A recording without its store plays on the player's, and the store is what differs.
  nlohmann::json rec = readJson(recording());
  rec.erase("store");
  writeJson(dir_ / "nostore.json", rec);
  const GameRun s = runGame("--data-dir " + data("player") + " --replay " + (dir_ / "nostore.json").string());
  EXPECT_EQ(s.status, 3) << s.output;
  EXPECT_NE(s.output.find("frame 60 differs from the recording in store (recorded"), std::string::npos) << s.output;
}

TEST_F(ReplayRun, OlderAndDamagedRecordings) {
  const nlohmann::json rec = readJson(recording());
  struct Case {
    const char* name;
    std::string text;
    int status;
    const char* message;
  };
  nlohmann::json older = {{"events", rec["events"]}};
  nlohmann::json badHash = rec;
  badHash["hashes"][1]["transforms"] = "not a hash";
  std::string text = rec.dump();
  const Case cases[] = {
      {"older.json", older.dump(), 0, "the recording holds no state hashes, so it played unchecked"},
      {"badhash.json", badHash.dump(), 2, "hashes[1].transforms: expected 16 hex digits"},
      {"cut.json", text.substr(0, text.size() / 2), 2, "not valid JSON"},
  };
  for (const Case& c : cases) {
    std::ofstream(dir_ / c.name) << c.text;
    const GameRun r = replay(dir_ / c.name);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.name << "\n" << r.output;
  }
}

}  // namespace
