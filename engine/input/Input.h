#pragma once

#include "engine/input/InputSystem.h"

namespace ah {

// Read access to the current world's input, for component code. Without a world every key
// reads up and the mouse sits at the origin.
class Input {
 public:
  static bool getKey(Key k);
  static bool getKeyDown(Key k);
  static bool getKeyUp(Key k);
  static bool anyKeyDown();
  static Vec2 mousePosition();
  static Vec2 mouseDelta();
  static Vec2 mouseWheel();
  static bool getMouseButton(int button);
  static bool getMouseButtonDown(int button);
  static bool getMouseButtonUp(int button);
  static int touchCount();
  static Touch touch(int i);
  static float gamepadAxis(GamepadAxis a);
  static bool getGamepadButton(GamepadButton b);
  static bool getGamepadButtonDown(GamepadButton b);
  static Vec2 screenSize();
  // The current world's input system, made on first use; null without a world.
  static InputSystem* system();
};

}  // namespace ah
