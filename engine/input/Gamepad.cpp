/*
 * Converts gamepad buttons and axes to and from their readable names. Each table is indexed by the
 * enum's numeric value, so its rows must stay in enum order; both directions use the same rows,
 * and a name that is written reads back as the same value.
 */
#include "engine/input/Gamepad.h"

#include <array>
#include <cctype>
#include <string>

namespace ah {

namespace {

constexpr std::array<std::string_view, kGamepadButtonCount> kButtonNames = {
    "a",    "b",          "x",           "y",       "left shoulder", "right shoulder", "start",
    "back", "left stick", "right stick", "dpad up", "dpad down",     "dpad left",      "dpad right",
};
constexpr std::array<std::string_view, kGamepadAxisCount> kAxisNames = {
    "left x", "left y", "right x", "right y", "left trigger", "right trigger",
};

// The tables are in lower case, so lowering the query alone makes the match ignore case: "DPad Up"
// finds row 10, DpadUp.
template <class E, size_t N>
std::optional<E> lookUp(const std::array<std::string_view, N>& names, std::string_view name) {
  std::string n(name);
  for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (size_t i = 0; i < N; ++i) {
    if (names[i] == n) return static_cast<E>(i);
  }
  return std::nullopt;
}

}  // namespace

std::string_view gamepadButtonName(GamepadButton b) {
  // Count or a value past it gives "none", which has no row and so does not read back.
  const auto i = static_cast<size_t>(b);
  return i < kButtonNames.size() ? kButtonNames[i] : "none";
}

std::optional<GamepadButton> gamepadButtonFromName(std::string_view name) {
  return lookUp<GamepadButton>(kButtonNames, name);
}

std::string_view gamepadAxisName(GamepadAxis a) {
  const auto i = static_cast<size_t>(a);
  return i < kAxisNames.size() ? kAxisNames[i] : "none";
}

std::optional<GamepadAxis> gamepadAxisFromName(std::string_view name) {
  return lookUp<GamepadAxis>(kAxisNames, name);
}

}  // namespace ah
