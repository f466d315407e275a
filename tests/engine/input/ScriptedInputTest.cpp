/*
 * Tests input scripts from JSON text to the game's input state. Parsing is checked first, for good
 * scripts, malformed ones and unreadable files. Then a live run is recorded, replayed in a second
 * world and compared frame by frame. The remaining tests cover how InputSystem reports files it
 * cannot use, either at once when it has to read them or at the end when it has to write one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/input/InputSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

namespace fs = std::filesystem;
using test::TestWorld;

TEST(ScriptedInput, ReadsEveryEventKindInOrder) {
  LogCapture capture;
  // The events are deliberately not in frame order: one for frame 1 stands between those for frame
  // 2. The parser has to group them by frame and keep the file's order within each, because the
  // checks below index into a frame's list.
  auto s = ScriptedInput::parse(R"({"screen": [800, 600], "events": [
      {"frame": 2, "type": "keyDown", "key": "Left Shift"},
      {"frame": 1, "type": "mouseMove", "x": 5, "y": 6},
      {"frame": 2, "type": "mouseDown", "button": 1},
      {"frame": 2, "type": "mouseWheel", "dy": -1},
      {"frame": 3, "type": "touchBegan", "id": 4, "x": 10, "y": 20},
      {"frame": 3, "type": "gamepadAxis", "axis": "right x", "value": -0.5},
      {"frame": 3, "type": "gamepadDown", "button": "left shoulder"},
      {"frame": 3, "type": "gamepadConnected"}]})",
                                "inline");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->screenSize(), Vec2(800, 600));
  EXPECT_EQ(s->eventCount(), 8u);
  EXPECT_EQ(s->lastFrame(), 3u);
  ASSERT_EQ(s->eventsAt(1).size(), 1u);
  // The script gives a position but no movement, and the event has to say so rather than pass for
  // a move of zero.
  EXPECT_FALSE(s->eventsAt(1)[0].hasDelta);
  ASSERT_EQ(s->eventsAt(2).size(), 3u);
  EXPECT_EQ(s->eventsAt(2)[0], InputEvent::keyDown(Key::LeftShift));
  EXPECT_EQ(s->eventsAt(2)[1], InputEvent::mouseDown(1));
  // The script names only dy; the missing dx reads as 0.
  EXPECT_EQ(s->eventsAt(2)[2], InputEvent::mouseWheel({0, -1}));
  EXPECT_EQ(s->eventsAt(3)[0], InputEvent::touch(InputEvent::Type::TouchBegan, 4, {10, 20}));
  EXPECT_EQ(s->eventsAt(3)[1], InputEvent::gamepadAxis(GamepadAxis::RightX, -0.5f));
  EXPECT_EQ(s->eventsAt(3)[2], InputEvent::gamepadDown(GamepadButton::LeftShoulder));
  // A frame without events, even one past the last, gives an empty list, so a caller can ask for
  // any frame without checking the range first.
  EXPECT_TRUE(s->eventsAt(9).empty());
  // Written out and read back it is the same script.
  auto again = ScriptedInput::fromJson(s->toJson(), "again");
  ASSERT_TRUE(again);
  // Comparing the two JSON forms covers all that toJson writes, without listing the fields here.
  EXPECT_EQ(again->toJson(), s->toJson());
}

TEST(ScriptedInput, RefusesBadScriptsWithTheSourceAndPath) {
  struct Case {
    const char* text;
    const char* message;
  };
  // The cases go from the whole document inward to single fields, and the index in a message is
  // that of the bad event, as in events[1].key when the first event is fine. The large numbers
  // fail at different stages. 1e39 is a valid double but exceeds the largest float, about 3.4e38,
  // so the field is refused by name; 1e400 exceeds even a double, so the text is refused as JSON.
  // Frame 18446744073709551615 is 2^64 - 1, which fits an unsigned 64-bit integer and is refused
  // all the same.
  const Case cases[] = {
      {R"({"events": [)", "run.json: not valid JSON"},
      {R"([])", "run.json: expected an object"},
      {R"({})", "run.json: events: missing"},
      {R"({"events": {}})", "events: expected a list"},
      {R"({"events": [3]})", "events[0]: expected an object"},
      {R"({"events": [{"type": "keyDown", "key": "w"}]})", "events[0].frame: missing"},
      {R"({"events": [{"frame": 0, "type": "keyDown", "key": "w"}]})",
       "events[0].frame: expected a frame number from 1"},
      {R"({"events": [{"frame": 1.5, "type": "keyDown", "key": "w"}]})",
       "events[0].frame: expected a frame number"},
      {R"({"events": [{"frame": 1, "key": "w"}]})", "events[0].type: missing"},
      {R"({"events": [{"frame": 1, "type": "jump"}]})",
       "events[0].type: unknown event type \"jump\""},
      {R"({"events": [{"frame": 1, "type": "keyDown", "key": "w"}, {"frame": 2, "type": "keyUp", "key": "qq"}]})",
       "events[1].key: unknown key \"qq\""},
      {R"({"events": [{"frame": 1, "type": "keyDown", "key": 3}]})",
       "events[0].key: expected a string"},
      {R"({"events": [{"frame": 1, "type": "mouseMove", "x": 1}]})", "events[0].y: missing"},
      {R"({"events": [{"frame": 1, "type": "mouseMove", "x": 1, "y": "2"}]})",
       "events[0].y: expected a number"},
      {R"({"events": [{"frame": 1, "type": "mouseDown", "button": 3}]})",
       "events[0].button: mouse buttons are 0, 1 and 2"},
      {R"({"events": [{"frame": 1, "type": "touchBegan", "x": 1, "y": 1}]})",
       "events[0].id: expected an integer touch id"},
      {R"({"events": [{"frame": 1, "type": "gamepadAxis", "axis": "left z", "value": 1}]})",
       "events[0].axis: unknown gamepad axis \"left z\""},
      {R"({"events": [{"frame": 1, "type": "gamepadDown", "button": "z"}]})",
       "events[0].button: unknown gamepad button \"z\""},
      {R"({"screen": [0, 600], "events": []})", "screen: expected [width, height]"},
      {R"({"screen": [1e39, 600], "events": []})", "screen: expected [width, height]"},
      {R"({"events": [{"frame": 1, "type": "mouseMove", "x": 1e39, "y": 0}]})",
       "events[0].x: 1e+39 is beyond the range of a float"},
      {R"({"events": [{"frame": 1, "type": "gamepadAxis", "axis": "left x", "value": -1e300}]})",
       "events[0].value: -1e+300 is beyond the range of a float"},
      {R"({"events": [{"frame": 1, "type": "mouseMove", "x": 1e400, "y": 0}]})", "run.json: not valid JSON"},
      {R"({"events": [{"frame": 18446744073709551615, "type": "keyDown", "key": "w"}]})",
       "events[0].frame: expected a frame number from 1"},
  };
  for (const Case& c : cases) {
    LogCapture capture;
    std::string error;
    // "run.json" is only a label for the messages here; the text comes from the table and no file
    // is opened.
    EXPECT_FALSE(ScriptedInput::parse(c.text, "run.json", &error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_TRUE(test::logged(c.message, LogLevel::Error)) << c.text;
  }
}

TEST(ScriptedInput, FilesThatCannotBeReadAreNamedWithTheCause) {
  LogCapture capture;
  const test::TempDir dir("ah-input");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before anything loads it. Counting bytes from 0, the first 256 brackets fill bytes 0 to
  // 255, so the one that goes too deep is at byte 256, as the expected message says.
  std::ofstream(dir / "deep.json") << std::string(100000, '[');
  struct Case {
    fs::path file;
    std::string error;
  };
  for (const Case& c : {Case{"/nonexistent/run.json", "input script /nonexistent/run.json: cannot be opened"},
                        Case{dir.path(), "input script " + dir.string() + ": is a folder, not a file"},
                        Case{dir / "deep.json", "input script " + (dir / "deep.json").string() +
                                                    ": nested deeper than 256 levels at byte 256"}}) {
    std::string error;
    EXPECT_FALSE(ScriptedInput::loadFile(c.file, &error)) << c.file;
    // The whole message is compared, not a fragment, so the path and the cause must each appear
    // exactly once and in this form.
    EXPECT_EQ(error, c.error);
  }
}

// Frames 1..n of state a replay must reproduce.
std::vector<std::string> playAndDescribe(InputSystem& input, TestWorld& w, int frames) {
  std::vector<std::string> out;
  for (int i = 0; i < frames; ++i) {
    w.frame();
    // One line of text per frame, so a failed comparison shows which value went astray. Space is
    // read as a fresh press and not as a held key: an event delivered one frame late changes two
    // lines.
    out.push_back(fmt::format("{} {} {} {},{} {},{} {} {}", input.getKey(Key::W),
                              input.getKeyDown(Key::Space), input.getMouseButton(0),
                              input.mousePosition().x, input.mousePosition().y,
                              input.mouseDelta().x, input.mouseDelta().y, input.touchCount(),
                              input.pointerEvents().size()));
  }
  return out;
}

TEST(InputRecorder, ARecordedRunReplaysFrameForFrame) {
  const test::TempDir dir("ah-input");
  const fs::path file = dir / "record.json";
  std::vector<std::string> original;
  {
    TestWorld w;
    auto& input = w->system<InputSystem>();
    // The replaying world below is never given this size; it has to get it from the record.
    input.setScreenSize({640, 480});
    ASSERT_TRUE(input.useFiles({}, file, {}));
    // Live events pushed between frames, as the window loop does.
    const std::vector<std::pair<int, InputEvent>> live = {
        {0, InputEvent::keyDown(Key::W)},
        {1, InputEvent::mouseMove({10, 10}, {10, 10})},
        {1, InputEvent::mouseDown(0)},
        {2, InputEvent::touch(InputEvent::Type::TouchBegan, 3, {300, 200})},
        {2, InputEvent::keyDown(Key::Space)},
        {3, InputEvent::mouseMove({12, 9}, {2, -1})},
        {4, InputEvent::keyUp(Key::W)},
        {4, InputEvent::touch(InputEvent::Type::TouchEnded, 3, {310, 200})},
        {5, InputEvent::mouseUp(0)},
    };
    // The last event belongs to turn 5, so the seventh turn records a frame in which nothing new
    // arrives.
    for (int f = 0; f < 7; ++f) {
      for (const auto& [at, e] : live) {
        if (at == f) input.push(e);
      }
      // Runs a single frame per call, because the events for the next turn have to be pushed in
      // between.
      original.push_back(playAndDescribe(input, w, 1).front());
    }
    ASSERT_TRUE(input.finishRecording());
  }
  TestWorld w;
  auto& input = w->system<InputSystem>();
  ASSERT_TRUE(input.useFiles({}, {}, file));
  EXPECT_FALSE(input.liveInput());
  EXPECT_EQ(input.screenSize(), Vec2(640, 480));
  // Stray live input during a replay changes nothing.
  input.push(InputEvent::keyDown(Key::Space));
  // All seven frames run in one go, since nothing has to be pushed from outside: the file supplies
  // the events.
  EXPECT_EQ(playAndDescribe(input, w, 7), original);
}

TEST(InputSystem, UseFilesRefusesAScriptWithAReplay) {
  TestWorld w;
  auto& input = w->system<InputSystem>();
  // The two files would both drive the input, so the pair is refused as such, whatever the files
  // contain.
  EXPECT_FALSE(input.useFiles("a.json", {}, "b.json"));
  EXPECT_TRUE(test::logged("--input-script and --replay cannot be used together", LogLevel::Error));
  EXPECT_FALSE(input.useFiles("/nonexistent/a.json", {}, {}));
  // The loader's own message reaches the log, so the user learns the cause and not just that the
  // start failed.
  EXPECT_TRUE(Log::contains("input script /nonexistent/a.json: cannot be opened", LogLevel::Error));
  // Nothing asked, nothing to write.
  EXPECT_TRUE(input.finishRecording());
}

TEST(InputRecorder, UnwritableFileIsReported) {
  TestWorld w;
  auto& input = w->system<InputSystem>();
  // Succeeds although the folder does not exist: the path is not tried at this point, and the
  // failure only comes out when the recording is finished. A caller therefore has to check the
  // result of finishRecording as well.
  ASSERT_TRUE(input.useFiles({}, "/nonexistent/dir/rec.json", {}));
  w.frame();
  EXPECT_FALSE(input.finishRecording());
  EXPECT_TRUE(test::logged("/nonexistent/dir/rec.json: cannot be written", LogLevel::Error));
}

}  // namespace
}  // namespace ah
