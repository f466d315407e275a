#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Key.h"

namespace ah {

// One thing the player did, from SDL or from a script. Positions are window pixels with the
// origin at the top left.
struct InputEvent {
  enum class Type : unsigned char {
    KeyDown,
    KeyUp,
    MouseMove,  // position, and delta (relative motion; also reported with a captured mouse)
    MouseDown,  // button 0 left, 1 right, 2 middle
    MouseUp,
    MouseWheel,  // delta: +y away from the player
    TouchBegan,
    TouchMoved,
    TouchEnded,
    TouchCancelled,
    GamepadAxis,  // axis, value
    GamepadDown,  // padButton
    GamepadUp,
    GamepadConnected,
    GamepadDisconnected,
  };

  Type type = Type::KeyDown;
  Key key = Key::None;
  int button = 0;
  GamepadButton padButton = GamepadButton::A;
  GamepadAxis axis = GamepadAxis::LeftX;
  int64_t touchId = 0;
  Vec2 position{0.0f};
  Vec2 delta{0.0f};
  float value = 0;
  // A scripted mouse move may give only a position: the step is then taken from the last one.
  bool hasDelta = true;

  static InputEvent keyDown(Key k);
  static InputEvent keyUp(Key k);
  static InputEvent mouseMove(Vec2 position, Vec2 delta);
  static InputEvent mouseDown(int button);
  static InputEvent mouseUp(int button);
  static InputEvent mouseWheel(Vec2 scroll);
  static InputEvent touch(Type phase, int64_t id, Vec2 position);
  static InputEvent gamepadAxis(GamepadAxis a, float value);
  static InputEvent gamepadDown(GamepadButton b);
  static InputEvent gamepadUp(GamepadButton b);

  bool operator==(const InputEvent&) const = default;
};

// The script and recording form: {"type": "keyDown", "key": "w"}, {"type": "mouseMove",
// "x": 10, "y": 20, "dx": 1, "dy": 0}, {"type": "touchBegan", "id": 1, "x": .., "y": ..},
// {"type": "gamepadAxis", "axis": "left x", "value": 0.5}, {"type": "gamepadDown", "button": "a"}.
nlohmann::json inputEventToJson(const InputEvent& e);
// Nullopt with `error` set ("key: unknown key \"qq\"") when the object is not a valid event.
std::optional<InputEvent> inputEventFromJson(const nlohmann::json& j, std::string& error);

}  // namespace ah
