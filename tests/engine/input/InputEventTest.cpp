/*
 * Checks that input events come back equal after being turned into JSON and read again. A table of
 * events goes through both conversions, and a failure prints the JSON text of the event at fault.
 */
#include <gtest/gtest.h>

#include "engine/input/InputEvent.h"

namespace ah {
namespace {

using Type = InputEvent::Type;

// Builds a move that gives a position only. The cleared flag tells "no motion given" apart from a
// motion of zero, so both forms of a mouse move are in the table.
InputEvent scriptedMove(Vec2 at) {
  InputEvent e = InputEvent::mouseMove(at, {});
  e.hasDelta = false;
  return e;
}

// Every kind, with values away from the defaults so a member left out or read into the wrong
// place shows.
TEST(InputEvent, EveryKindSurvivesTheJsonForm) {
  const InputEvent cases[] = {
      InputEvent::keyDown(Key::LeftShift),
      InputEvent::keyUp(Key::W),
      InputEvent::mouseMove({12, 9}, {2, -1}),
      scriptedMove({30, 40}),
      InputEvent::mouseDown(2),
      InputEvent::mouseUp(1),
      InputEvent::mouseWheel({0.5f, -1}),
      InputEvent::touch(Type::TouchBegan, 7, {300, 200}),
      InputEvent::touch(Type::TouchMoved, 7, {301, 201}),
      InputEvent::touch(Type::TouchEnded, 8, {1, 2}),
      InputEvent::touch(Type::TouchCancelled, 9, {3, 4}),
      InputEvent::gamepadAxis(GamepadAxis::RightTrigger, 0.75f),
      InputEvent::gamepadDown(GamepadButton::DpadLeft),
      InputEvent::gamepadUp(GamepadButton::Start),
      InputEvent{.type = Type::GamepadConnected},
      InputEvent{.type = Type::GamepadDisconnected},
  };
  for (const InputEvent& e : cases) {
    const nlohmann::json j = inputEventToJson(e);
    std::string error;
    auto back = inputEventFromJson(j, error);
    // Stops here on a failed read, since the next line looks into the result.
    ASSERT_TRUE(back) << j.dump() << ": " << error;
    EXPECT_EQ(*back, e) << j.dump();
  }
}

}  // namespace
}  // namespace ah
