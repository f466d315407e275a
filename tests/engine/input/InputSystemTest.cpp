/*
 * Checks how raw input events become the state that the game reads frame by frame. Events come
 * from a script, which ties them to frame numbers, or are pushed as live input, and they take
 * effect when the next frame runs. The tests then read keys, buttons, sticks, touches and pointer
 * events, partly from the InputSystem and partly through the static Input functions, which look up
 * the current world. Edges such as a press or a release last one frame, while held state stays
 * until it is let go.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

using test::TestWorld;
using Type = InputEvent::Type;
using Phase = Touch::Phase;

// Events for the same frame keep the order in which they are listed. That order matters, for
// example when a move must set the position before a press.
std::shared_ptr<ScriptedInput> script(
    std::initializer_list<std::pair<uint64_t, InputEvent>> events) {
  auto s = std::make_shared<ScriptedInput>();
  for (const auto& [frame, e] : events) s->add(frame, e);
  return s;
}

TEST(KeyNames, EveryKeyHasAUniqueNameThatReadsBack) {
  // Starts at 1, so the key with value 0 is left out; the name "none" is not read back as a key
  // either. If two keys shared a name, it could be read as only one of them, and the round trip of
  // the other would fail.
  for (int i = 1; i < kKeyCount; ++i) {
    const Key k = static_cast<Key>(i);
    ASSERT_EQ(keyFromName(keyName(k)), k) << keyName(k);
  }
  EXPECT_EQ(keyFromName("Left Shift"), Key::LeftShift);
  EXPECT_EQ(keyFromName("enter"), Key::Return);
  EXPECT_EQ(keyFromName("7"), Key::Digit7);
  EXPECT_EQ(keyFromName("[7]"), Key::Keypad7);
  EXPECT_FALSE(keyFromName("none"));
  EXPECT_FALSE(keyFromName("shiftt"));
  for (int i = 0; i < kGamepadButtonCount; ++i) {
    const auto b = static_cast<GamepadButton>(i);
    ASSERT_EQ(gamepadButtonFromName(gamepadButtonName(b)), b);
  }
  for (int i = 0; i < kGamepadAxisCount; ++i) {
    const auto a = static_cast<GamepadAxis>(i);
    ASSERT_EQ(gamepadAxisFromName(gamepadAxisName(a)), a);
  }
}

TEST(InputSystem, ScriptedKeyIsDownForOneFrameAndHeldUntilReleased) {
  TestWorld w;
  auto& input = w->system<InputSystem>();
  input.setScript(script({{2, InputEvent::keyDown(Key::W)},
                          {5, InputEvent::keyUp(Key::W)},
                          {7, InputEvent::keyDown(Key::Space)},
                          {7, InputEvent::keyUp(Key::Space)}}));
  struct Row {
    uint64_t frame;
    bool wDown, wHeld, wUp, spaceDown, spaceHeld, spaceUp;
  };
  // On the frame of a press, down and held are both true; on the frame of a release, up is true
  // and held is already false. The first frame run has number 1.
  const Row rows[] = {
      {1, false, false, false, false, false, false},
      {2, true, true, false, false, false, false},
      {3, false, true, false, false, false, false},
      {4, false, true, false, false, false, false},
      {5, false, false, true, false, false, false},
      {6, false, false, false, false, false, false},
      // Pressed and let go within one frame: both edges are seen, it is never held.
      {7, false, false, false, true, false, true},
      {8, false, false, false, false, false, false},
  };
  for (const Row& r : rows) {
    w.frame();
    ASSERT_EQ(input.frame(), r.frame);
    EXPECT_EQ(Input::getKeyDown(Key::W), r.wDown) << "frame " << r.frame;
    EXPECT_EQ(Input::getKey(Key::W), r.wHeld) << "frame " << r.frame;
    EXPECT_EQ(Input::getKeyUp(Key::W), r.wUp) << "frame " << r.frame;
    EXPECT_EQ(input.getKeyDown(Key::Space), r.spaceDown) << "frame " << r.frame;
    EXPECT_EQ(input.getKey(Key::Space), r.spaceHeld) << "frame " << r.frame;
    EXPECT_EQ(input.getKeyUp(Key::Space), r.spaceUp) << "frame " << r.frame;
  }
}

TEST(InputSystem, RepeatedDownOfAHeldKeyIsNotANewPress) {
  TestWorld w;
  auto& input = w->system<InputSystem>();
  input.push(InputEvent::keyDown(Key::E));
  w.frame();
  EXPECT_TRUE(input.getKeyDown(Key::E));
  // A second down without an up between, as a keyboard's auto-repeat sends, must keep the key held
  // without a new press edge.
  input.push(InputEvent::keyDown(Key::E));
  w.frame();
  EXPECT_FALSE(input.getKeyDown(Key::E));
  EXPECT_TRUE(input.getKey(Key::E));
  // A release of a key that is not held is no release either.
  input.push(InputEvent::keyUp(Key::Q));
  w.frame();
  EXPECT_FALSE(input.getKeyUp(Key::Q));
}

TEST(InputSystem, LiveEventsFollowTheFramesScriptedEvents) {
  TestWorld w;
  auto& input = w->system<InputSystem>();
  input.setScript(script({{1, InputEvent::mouseMove({10, 10}, {0, 0})}}));
  // Pushed before the frame runs, yet applied after the script's move for that frame, so the live
  // position is the one that stays.
  input.push(InputEvent::mouseMove({50, 60}, {1, 1}));
  w.frame();
  EXPECT_EQ(input.mousePosition(), Vec2(50, 60));
  // Live input can be switched off, as a replay does.
  input.setLiveInput(false);
  // With live input off, this press must not reach the key state.
  input.push(InputEvent::keyDown(Key::A));
  w.frame();
  EXPECT_FALSE(input.getKey(Key::A));
}

TEST(InputSystem, MouseDeltaSumsTheFramesMovesAndResets) {
  TestWorld w;
  auto& input = w->system<InputSystem>();
  auto s = std::make_shared<ScriptedInput>();
  // Without a motion of its own, a move's delta is the step from the last position. The pointer
  // starts at (0, 0), so the first move gives (100, 50).
  InputEvent toFrom = InputEvent::mouseMove({100, 50}, {});
  toFrom.hasDelta = false;  // a script giving positions only
  s->add(1, toFrom);
  toFrom.position = {110, 45};
  s->add(2, toFrom);
  toFrom.position = {130, 40};
  s->add(2, toFrom);
  // A captured mouse: the position stays, the motion is relative.
  s->add(4, InputEvent::mouseMove({130, 40}, {-3, 7}));
  s->add(4, InputEvent::mouseMove({130, 40}, {-2, 1}));
  input.setScript(s);
  struct Row {
    Vec2 position, delta;
  };
  // Frame 2 adds (10, -5) and (20, -5) to (30, -10). Frame 3 has no move and falls back to zero.
  // Frame 4 adds the given motions (-3, 7) and (-2, 1) to (-5, 8), although the position stands
  // still.
  const Row rows[] = {
      {{100, 50}, {100, 50}}, {{130, 40}, {30, -10}}, {{130, 40}, {0, 0}}, {{130, 40}, {-5, 8}}};
  int frame = 1;
  for (const Row& r : rows) {
    w.frame();
    EXPECT_EQ(Input::mousePosition(), r.position) << "frame " << frame;
    EXPECT_EQ(Input::mouseDelta(), r.delta) << "frame " << frame;
    ++frame;
  }
}

TEST(InputSystem, MouseButtonsAndWheelGivePressHoldReleaseAndPointerEvents) {
  TestWorld w;
  auto& input = w->system<InputSystem>();
  // The move comes before the press, so that the press takes place at (20, 30); button events
  // carry no position of their own.
  input.setScript(script({{1, InputEvent::mouseMove({20, 30}, {0, 0})},
                          {1, InputEvent::mouseDown(1)},
                          {1, InputEvent::mouseWheel({0, 2})},
                          {2, InputEvent::mouseMove({25, 30}, {5, 0})},
                          {3, InputEvent::mouseUp(1)}}));
  w.frame();
  EXPECT_TRUE(Input::getMouseButtonDown(1));
  EXPECT_TRUE(Input::getMouseButton(1));
  EXPECT_FALSE(Input::getMouseButton(0));
  EXPECT_EQ(Input::mouseWheel(), Vec2(0, 2));
  // Neither the wheel nor the move made before the button went down gives a pointer event; only
  // the press does.
  ASSERT_EQ(input.pointerEvents().size(), 1u);
  // A copy, since the list is filled anew in the next frame.
  const PointerEvent began = input.pointerEvents()[0];
  EXPECT_EQ(began.phase, PointerEvent::Phase::Began);
  EXPECT_EQ(began.id, PointerEvent::mouseId(1));
  EXPECT_TRUE(began.mouse);
  EXPECT_EQ(began.position, Vec2(20, 30));

  w.frame();
  EXPECT_FALSE(Input::getMouseButtonDown(1));
  EXPECT_TRUE(Input::getMouseButton(1));
  EXPECT_EQ(Input::mouseWheel(), Vec2(0, 0));
  ASSERT_EQ(input.pointerEvents().size(), 1u);
  EXPECT_EQ(input.pointerEvents()[0].phase, PointerEvent::Phase::Moved);
  EXPECT_EQ(input.pointerEvents()[0].delta, Vec2(5, 0));

  w.frame();
  EXPECT_TRUE(Input::getMouseButtonUp(1));
  EXPECT_FALSE(Input::getMouseButton(1));
  ASSERT_EQ(input.pointerEvents().size(), 1u);
  EXPECT_EQ(input.pointerEvents()[0].phase, PointerEvent::Phase::Ended);
  // The release takes the position of the last move, made one frame earlier.
  EXPECT_EQ(input.pointerEvents()[0].position, Vec2(25, 30));
  // Buttons outside 0..2 read up rather than out of bounds.
  EXPECT_FALSE(Input::getMouseButton(3));
  EXPECT_FALSE(Input::getMouseButton(-1));
}

TEST(InputSystem, TouchPhasesFollowTheFinger) {
  TestWorld w;
  auto& input = w->system<InputSystem>();
  input.setScript(script({
      {1, InputEvent::touch(Type::TouchBegan, 7, {100, 200})},
      {3, InputEvent::touch(Type::TouchMoved, 7, {110, 190})},
      {3, InputEvent::touch(Type::TouchMoved, 7, {120, 180})},
      {3, InputEvent::touch(Type::TouchBegan, 8, {500, 500})},
      {4, InputEvent::touch(Type::TouchEnded, 7, {120, 180})},
      {4, InputEvent::touch(Type::TouchCancelled, 8, {500, 500})},
      // Began and ended within one frame: listed as ended, with both pointer events.
      {6, InputEvent::touch(Type::TouchBegan, 9, {1, 2})},
      {6, InputEvent::touch(Type::TouchEnded, 9, {3, 2})},
      // A finger this window never saw go down is ignored.
      {7, InputEvent::touch(Type::TouchMoved, 42, {0, 0})},
  }));
  w.frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::touch(0).id, 7);
  EXPECT_EQ(Input::touch(0).phase, Phase::Began);
  EXPECT_EQ(Input::touch(0).position, Vec2(100, 200));

  w.frame();
  // A finger that sends nothing stays listed as stationary, with no delta and no pointer event.
  EXPECT_EQ(Input::touch(0).phase, Phase::Stationary);
  EXPECT_EQ(Input::touch(0).delta, Vec2(0, 0));
  EXPECT_TRUE(input.pointerEvents().empty());

  w.frame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::touch(0).phase, Phase::Moved);
  // The touch joins both moves of the frame into one delta, from (100, 200) to (120, 180).
  EXPECT_EQ(Input::touch(0).delta, Vec2(20, -20));
  EXPECT_EQ(Input::touch(0).startPosition, Vec2(100, 200));
  EXPECT_EQ(Input::touch(1).phase, Phase::Began);
  // Pointer events are not joined: two moves of finger 7 and the start of finger 8 make three.
  EXPECT_EQ(input.pointerEvents().size(), 3u);

  w.frame();
  ASSERT_EQ(Input::touchCount(), 2);
  // Fingers that were lifted or cancelled stay listed for this one frame, so that the game can see
  // how they ended.
  EXPECT_EQ(input.findTouch(7)->phase, Phase::Ended);
  EXPECT_EQ(input.findTouch(8)->phase, Phase::Cancelled);

  w.frame();
  EXPECT_EQ(Input::touchCount(), 0);
  // An index beyond the list gives a touch with id -1 instead of reading out of bounds.
  EXPECT_EQ(Input::touch(0).id, -1);

  w.frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::touch(0).phase, Phase::Ended);
  // The delta runs from where the finger went down, (1, 2), to where it was lifted, (3, 2), all
  // within this frame.
  EXPECT_EQ(Input::touch(0).delta, Vec2(2, 0));
  ASSERT_EQ(input.pointerEvents().size(), 2u);
  EXPECT_EQ(input.pointerEvents()[0].phase, PointerEvent::Phase::Began);
  EXPECT_EQ(input.pointerEvents()[1].phase, PointerEvent::Phase::Ended);
  EXPECT_FALSE(input.pointerEvents()[1].mouse);

  w.frame();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_TRUE(input.pointerEvents().empty());
}

TEST(InputSystem, GamepadPulledOutReleasesItsButtonsAndSticks) {
  TestWorld w;
  auto& input = w->system<InputSystem>();
  InputEvent gone;
  gone.type = Type::GamepadDisconnected;
  input.setScript(script({{1, InputEvent::gamepadAxis(GamepadAxis::LeftY, 0.8f)},
                          {1, InputEvent::gamepadAxis(GamepadAxis::RightTrigger, 3.0f)},
                          {1, InputEvent::gamepadDown(GamepadButton::A)},
                          {3, gone}}));
  w.frame();
  // No connect event was sent; the first input from a pad is enough to count it as connected.
  EXPECT_TRUE(input.gamepadConnected());
  EXPECT_EQ(input.leftStick(), Vec2(0, 0.8f));
  // The script sends 3.0, and the value is limited to 1.
  EXPECT_EQ(Input::gamepadAxis(GamepadAxis::RightTrigger), 1.0f);
  EXPECT_TRUE(Input::getGamepadButtonDown(GamepadButton::A));
  w.frame();
  EXPECT_FALSE(Input::getGamepadButtonDown(GamepadButton::A));
  EXPECT_TRUE(Input::getGamepadButton(GamepadButton::A));
  w.frame();
  EXPECT_FALSE(input.gamepadConnected());
  EXPECT_FALSE(input.getGamepadButton(GamepadButton::A));
  // No release was scripted for the button. Pulling out the pad must create the release edge, or
  // code waiting for it would see the button as held for good.
  EXPECT_TRUE(input.getGamepadButtonUp(GamepadButton::A));
  EXPECT_EQ(input.leftStick(), Vec2(0, 0));
}

TEST(InputSystem, TheDeviceLastUsedFollowsPressesAndFallsBackWhenThePadGoes) {
  InputEvent gone;
  gone.type = Type::GamepadDisconnected;
  InputEvent touched = InputEvent::touch(Type::TouchBegan, 1, Vec2(10, 10));
  const struct {
    const char* what;
    std::vector<InputEvent> events;
    InputDevice device;
  } cases[] = {
      {"nothing yet", {}, InputDevice::Keyboard},
      {"a pad button", {InputEvent::gamepadDown(GamepadButton::X)}, InputDevice::Gamepad},
      {"a stick pushed", {InputEvent::gamepadAxis(GamepadAxis::RightX, -0.9f)}, InputDevice::Gamepad},
      {"a stick drifting", {InputEvent::gamepadAxis(GamepadAxis::LeftY, 0.2f)}, InputDevice::Keyboard},
      {"a key after the pad", {InputEvent::gamepadDown(GamepadButton::A), InputEvent::keyDown(Key::E)},
       InputDevice::Keyboard},
      {"a click after the pad", {InputEvent::gamepadDown(GamepadButton::A), InputEvent::mouseDown(0)},
       InputDevice::Keyboard},
      {"the mouse moved after the pad",
       {InputEvent::gamepadDown(GamepadButton::A), InputEvent::mouseMove(Vec2(50, 0), Vec2(40, 0))},
       InputDevice::Keyboard},
      {"the mouse jiggled after the pad",
       {InputEvent::gamepadDown(GamepadButton::A), InputEvent::mouseMove(Vec2(1, 0), Vec2(1, 0))},
       InputDevice::Gamepad},
      {"a finger", {touched}, InputDevice::Touch},
      {"the pad in use pulled out", {InputEvent::gamepadDown(GamepadButton::A), gone}, InputDevice::Keyboard},
      {"a pad pulled out while touching", {touched, gone}, InputDevice::Touch},
  };
  for (const auto& c : cases) {
    // A new world for each row, so that the device starts from its default.
    TestWorld w;
    auto& input = w->system<InputSystem>();
    for (const InputEvent& e : c.events) input.push(e);
    w.frame();
    EXPECT_EQ(input.lastDevice(), c.device) << c.what;
  }
}

TEST(InputSystem, ReleaseAllLetsGoOfEverythingHeld) {
  TestWorld w;
  auto& input = w->system<InputSystem>();
  input.push(InputEvent::keyDown(Key::LeftShift));
  input.push(InputEvent::mouseDown(0));
  input.push(InputEvent::gamepadDown(GamepadButton::X));
  input.push(InputEvent::touch(Type::TouchBegan, 1, {5, 5}));
  w.frame();
  // Called between frames, so the releases show as edges in the next frame. The finger is
  // cancelled rather than ended, and it is gone from the list one frame later.
  input.releaseAll();
  w.frame();
  EXPECT_TRUE(input.getKeyUp(Key::LeftShift));
  EXPECT_TRUE(input.getMouseButtonUp(0));
  EXPECT_TRUE(input.getGamepadButtonUp(GamepadButton::X));
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).phase, Phase::Cancelled);
  w.frame();
  EXPECT_FALSE(input.getKey(Key::LeftShift));
  EXPECT_EQ(input.touchCount(), 0);
}

TEST(InputSystem, PointerEventsNameTheTopmostBlockerOverThemWhenTheyCameIn) {
  TestWorld w;
  InputSystem& input = w->system<InputSystem>();
  bool fullScreenUp = true;
  // The returned handle keeps the blocker in place, and letting go of it removes the area. An id
  // of 0 stands for no blocker.
  auto strip = input.addPointerBlocker([](Vec2 p) { return p.y < 50; });
  // The function is asked at the time of a query, so changing fullScreenUp turns this blocker on
  // or off without adding it again.
  auto full = input.addPointerBlocker([&](Vec2) { return fullScreenUp; });
  EXPECT_EQ(input.blockerAt({10, 10}), full->id) << "the later one is on top";
  fullScreenUp = false;
  EXPECT_EQ(input.blockerAt({10, 10}), strip->id);
  EXPECT_EQ(input.blockerAt({10, 60}), 0);

  input.setScript(script({{1, InputEvent::touch(Type::TouchBegan, 1, {10, 10})},
                          {1, InputEvent::touch(Type::TouchBegan, 2, {10, 60})},
                          {2, InputEvent::touch(Type::TouchMoved, 1, {10, 70})},
                          {3, InputEvent::touch(Type::TouchEnded, 1, {10, 20})}}));
  w.frame();
  ASSERT_EQ(input.pointerEvents().size(), 2u);
  EXPECT_EQ(input.pointerEvents()[0].blocker, strip->id);
  EXPECT_EQ(input.pointerEvents()[1].blocker, 0);
  w.frame();
  // The blocker is worked out for each event at its own position: this finger went down on the
  // strip but is now at y = 70.
  EXPECT_EQ(input.pointerEvents().at(0).blocker, 0) << "a drag off the strip is free";
  strip.reset();
  w.frame();
  // The finger is lifted at y = 20, inside the strip's former area, so only the removed handle
  // explains the 0.
  EXPECT_EQ(input.pointerEvents().at(0).blocker, 0) << "a released blocker covers nothing";
}

TEST(InputSystem, AMousePressThatBeganOnABlockerIsNotTheGames) {
  TestWorld w;
  InputSystem& input = w->system<InputSystem>();
  auto strip = input.addPointerBlocker([](Vec2 p) { return p.y < 50; });
  // Where a press begins decides for the whole press, up to and including its release. The second
  // press starts at (10, 80), where the first was let go, which is outside the strip, and so it
  // reaches the game.
  input.setScript(script({{1, InputEvent::mouseMove({10, 10}, {0, 0})},
                          {1, InputEvent::mouseDown(0)},
                          {2, InputEvent::mouseMove({10, 80}, {0, 70})},
                          {3, InputEvent::mouseUp(0)},
                          {4, InputEvent::mouseDown(0)}}));
  w.frame();
  EXPECT_FALSE(input.getMouseButtonDown(0)) << "pressed on the strip";
  EXPECT_FALSE(input.getMouseButton(0));
  w.frame();
  EXPECT_FALSE(input.getMouseButton(0)) << "dragged off the strip, still the strip's press";
  w.frame();
  EXPECT_FALSE(input.getMouseButtonUp(0)) << "its release is the strip's too";
  w.frame();
  EXPECT_TRUE(input.getMouseButtonDown(0)) << "a press beside the strip is the game's";
  EXPECT_TRUE(input.getMouseButton(0));
}

TEST(InputSystem, FacadeWithoutAWorldReadsNothing) {
  // The current world is shared by the whole program, so it is put back at the end. The checks
  // between are EXPECTs, which carry on after a failure, so the last line is still reached.
  World* saved = World::current();
  World::setCurrent(nullptr);
  EXPECT_FALSE(Input::getKey(Key::W));
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(Input::mousePosition(), Vec2(0, 0));
  World::setCurrent(saved);
}

}  // namespace
}  // namespace ah
