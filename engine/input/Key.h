#pragma once

#include <optional>
#include <string_view>

namespace ah {

// Physical keys, named by their place on a US layout so WASD stays WASD on any layout.
// Grouped rows read better than one name a line.
// clang-format off
enum class Key : unsigned char {
  None = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  KeypadEnter,
  Up, Down, Left, Right,
  Space, Escape, Return, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
  LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Minus, Equals, LeftBracket, RightBracket, Semicolon, Quote, Comma, Period, Slash, Backslash,
  Backquote,
  Count
};
// clang-format on

inline constexpr int kKeyCount = static_cast<int>(Key::Count);

// Lower-case names: "w", "7", "[7]" (keypad), "space", "left shift", "return", "f1".
std::string_view keyName(Key key);
// The inverse of keyName, case-insensitive; also takes "enter" for return.
std::optional<Key> keyFromName(std::string_view name);

}  // namespace ah
