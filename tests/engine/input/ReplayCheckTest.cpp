/*
 * Checks that a recorded run can be replayed and compared with itself. The first test feeds broken
 * records to the parser, the second saves a full record and loads it back, and the last records a
 * short run and replays it with and without deviations. In that last test the order is fixed:
 * choose the files, start the checks, play the frames, then finish. The record on disk is all that
 * passes from the recording world to the replaying ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/PreferenceStore.h"
#include "engine/input/InputSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

namespace fs = std::filesystem;
using test::TestWorld;

// Looks for a fragment of a message, but the level has to match exactly: the same text logged as a
// warning does not satisfy a search for an error.
bool logged(std::string_view part, LogLevel level) {
  for (const LogEntry& e : Log::entries()) {
    if (e.level == level && e.message.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST(ScriptedInput, RefusesDamagedRunRecordsWithThePath) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Several values sit just past a limit. 4294967296 is 2^32, one more than 32 bits can hold, and
  // the hash "000000000000000g" has the right length but a wrong last digit. In the case with two
  // checks the second repeats frame 60 and also lacks its hashes; the complaint must be about the
  // frame, so equal frame numbers count as out of order.
  const Case cases[] = {
      {R"({"events": [], "seed": -1})", "seed: expected a whole number from 0"},
      {R"({"events": [], "frames": "600"})", "frames: expected a whole number"},
      {R"({"events": [], "frameTime": 0})", "frameTime: expected seconds above 0"},
      {R"({"events": [], "frameTime": 1e39})", "frameTime: expected seconds above 0, at most 1"},
      {R"({"events": [], "hashEvery": 0})", "hashEvery: expected a frame count from 1"},
      {R"({"events": [], "hashes": {}})", "hashes: expected a list"},
      {R"({"events": [], "scene": ""})", "scene: expected a scene name"},
      {R"({"events": [], "store": [1]})", "store: expected an object of keys and values"},
      {R"({"events": [], "store": {"a": 1, "b": true}})", "store.b: expected a 32-bit whole number"},
      {R"({"events": [], "store": {"big": 4294967296}})", "store.big: expected a 32-bit whole number"},
      {R"({"events": [], "hashes": [{"frame": 60, "transforms": "00000000000000ff", "store": "0000000000000000",
           "flags": "0000000000000001"}, {"frame": 60}]})",
       "hashes[1].frame: expected a frame number after the previous one"},
      {R"({"events": [], "hashes": [{"frame": 60, "transforms": "ff", "store": "0000000000000000",
           "flags": "0000000000000001"}]})",
       "hashes[0].transforms: expected 16 hex digits"},
      {R"({"events": [], "hashes": [{"frame": 60, "transforms": "00000000000000ff", "store": "000000000000000g",
           "flags": "0000000000000001"}]})",
       "hashes[0].store: expected 16 hex digits"},
      {R"({"events": [], "hashes": [{"frame": 60, "transforms": "00000000000000ff", "store": "0000000000000000"}]})",
       "hashes[0].flags: expected 16 hex digits"},
  };
  // A refusal has two outlets, the caller's error string and the log at Error level, and each case
  // must reach both.
  for (const Case& c : cases) {
    LogCapture capture;
    std::string error;
    EXPECT_FALSE(ScriptedInput::parse(c.text, "run.json", &error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_TRUE(logged(c.message, LogLevel::Error)) << c.text;
  }
}

TEST(ScriptedInput, ARecordingKeepsItsSeedStepAndHashesThroughTheFile) {
  const test::TempDir dir("ah-input");
  ScriptedInput s;
  s.add(3, InputEvent::keyDown(Key::E));
  s.setScene("classroom");
  // The top bit is set, so this seed fits neither a signed 64-bit integer nor, without rounding, a
  // double. It only survives if the file keeps all its digits.
  s.setSeed(0xfedcba9876543210ull);
  s.setFrames(600);
  s.setFrameTime(1.0f / 60.0f);
  s.setHashEvery(60);
  // All 64 bits of each part, high ones included, must come back.
  // A float with a whole value stays a float, a tenth stays the same float.
  s.setStoreAtStart({{"coins", 5}, {"level", 5.0f}, {"volume", 0.1f}, {"name", std::string("kid")}});
  s.addCheck(60, {0xffffffffffffffffull, 0, 0x8000000000000001ull});
  s.addCheck(120, {1, 0xa5a5a5a5a5a5a5a5ull, 0x0123456789abcdefull});
  ASSERT_TRUE(s.save(dir / "run.json"));
  auto back = ScriptedInput::loadFile(dir / "run.json");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->scene(), "classroom");
  EXPECT_EQ(back->seed(), s.seed());
  EXPECT_EQ(back->frames(), 600u);
  // Compared without a tolerance: a step that came back slightly different would make a replay
  // drift from its recording.
  EXPECT_EQ(back->frameTime(), s.frameTime());
  EXPECT_EQ(back->hashEvery(), 60u);
  ASSERT_EQ(back->checks().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(back->checks()[i].frame, s.checks()[i].frame);
    EXPECT_EQ(back->checks()[i].hash, s.checks()[i].hash);
  }
  EXPECT_EQ(back->eventsAt(3).size(), 1u);
  ASSERT_TRUE(back->storeAtStart());
  // Takes its argument by value and sorts the copy, so the comparison ignores the order in which
  // the store's keys come back.
  auto sorted = [](ScriptedInput::StoreContents c) {
    std::sort(c.begin(), c.end());
    return c;
  };
  EXPECT_EQ(sorted(*back->storeAtStart()), sorted(*s.storeAtStart()));
}

TEST(InputSystem, AReplayTakesTheRecordedSeedAndReportsTheFirstHashThatDiffers) {
  // A replay swaps in the recorded store: keep the process's own.
  ScopedPrefs scoped;
  const test::TempDir dir("ah-input");
  const fs::path file = dir / "record.json";
  // A box that steps along x every frame; `stumble` is the frame where a replay steps twice.
  auto play = [](TestWorld& w, int stumble) {
    GameObject& box = w.make("Box");
    for (int f = 1; f <= 6; ++f) {
      // From the stumble on, the box stays one unit ahead. With stumble 3 it goes 1, 2, 4, 5, 6, 7
      // instead of 1 to 6, so every later hash differs too. A stumble of 99 lies beyond the six
      // frames and never happens.
      box.transform().setLocalPosition({f + (f >= stumble ? 1.0f : 0.0f), 0, 0});
      w.frame();
    }
  };
  {
    // Recorded with seed 11, while the replaying worlds start with 5, so a seed of 11 there can
    // only have come from the file.
    TestWorld w(1.0f / 60.0f, 11);
    auto& input = w->system<InputSystem>();
    ASSERT_TRUE(input.useFiles({}, file, {}));
    // Hashing every 2 frames over a run of 6 gives checks at frames 2, 4 and 6, the three hashes
    // that the success message counts.
    input.startChecks(std::nullopt, "test", w.frameTime(), 2);
    play(w, 99);
    ASSERT_TRUE(input.finishRecording());
  }
  struct Case {
    int stumble;
    std::optional<uint64_t> seedAsked;
    std::optional<uint64_t> firstFrame;  // of the first mismatch; 0 is the seed
  };
  // A deviation shows up at the next check, not where it happens: a stumble at 3 passes the check
  // at 2 and is caught at 4, while one at 6 is caught at 6 itself. The last case plays correctly
  // but asks for seed 12, which is a mismatch before any frame.
  for (const Case& c : {Case{99, std::nullopt, std::nullopt}, Case{3, std::nullopt, 4}, Case{6, std::nullopt, 6},
                        Case{99, 12, 0}}) {
    LogCapture capture;
    TestWorld w(1.0f / 60.0f, 5);
    auto& input = w->system<InputSystem>();
    // As the app does: an asked seed is set before the files are read.
    if (c.seedAsked) w->random().setSeed(*c.seedAsked);
    ASSERT_TRUE(input.useFiles({}, {}, file));
    input.startChecks(c.seedAsked, "test", w.frameTime(), 2);
    // A seed that was asked for wins over the recorded one; otherwise the replay takes over 11.
    EXPECT_EQ(w->random().seed(), c.seedAsked.value_or(11)) << c.stumble;
    play(w, c.stumble);
    EXPECT_EQ(input.finishReplay(), !c.firstFrame) << c.stumble;
    ASSERT_EQ(input.firstMismatch().has_value(), c.firstFrame.has_value()) << c.stumble;
    if (!c.firstFrame) {
      // The wording differs by outcome: a summary at Info level, a seed conflict, or the first bad
      // frame together with the part of the state that differs.
      EXPECT_TRUE(logged("matches the recording (3 state hashes up to frame 6, seed 11)", LogLevel::Info));
    } else if (*c.firstFrame == 0) {
      EXPECT_TRUE(logged("recorded with seed 11, this run uses seed 12", LogLevel::Error));
    } else {
      EXPECT_EQ(input.firstMismatch()->frame, *c.firstFrame);
      EXPECT_TRUE(logged(fmt::format("frame {} differs from the recording in transforms (recorded ", *c.firstFrame),
                         LogLevel::Error));
    }
  }
}

}  // namespace
}  // namespace ah
