#pragma once

#include <optional>
#include <string_view>

namespace ah {

enum class GamepadButton : unsigned char {
  A,
  B,
  X,
  Y,
  LeftShoulder,
  RightShoulder,
  Start,
  Back,
  LeftStick,
  RightStick,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
  Count
};

// Sticks in [-1, 1] with +Y up (SDL's Y points down; the translator flips it); triggers in
// [0, 1].
enum class GamepadAxis : unsigned char {
  LeftX,
  LeftY,
  RightX,
  RightY,
  LeftTrigger,
  RightTrigger,
  Count
};

inline constexpr int kGamepadButtonCount = static_cast<int>(GamepadButton::Count);
inline constexpr int kGamepadAxisCount = static_cast<int>(GamepadAxis::Count);

// "a", "left shoulder", "start", "dpad up"...
std::string_view gamepadButtonName(GamepadButton b);
std::optional<GamepadButton> gamepadButtonFromName(std::string_view name);
// "left x", "right y", "left trigger"...
std::string_view gamepadAxisName(GamepadAxis a);
std::optional<GamepadAxis> gamepadAxisFromName(std::string_view name);

}  // namespace ah
