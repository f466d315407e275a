/*
 * Translates keys to their text names and back through one table whose positions are the numeric
 * values of Key, so the table has to keep the enum's exact order and a key added to one goes at
 * the same place in the other.
 */
#include "engine/input/Key.h"

#include <array>
#include <cctype>
#include <string>

namespace ah {

namespace {

// Grouped rows read better than one name a line.
// clang-format off
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "none",
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
    "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "[0]", "[1]", "[2]", "[3]", "[4]", "[5]", "[6]", "[7]", "[8]", "[9]",
    "[enter]",
    "up", "down", "left", "right",
    "space", "escape", "return", "tab", "backspace", "delete", "insert", "home", "end",
    "page up", "page down",
    "left shift", "right shift", "left ctrl", "right ctrl", "left alt", "right alt",
    "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12",
    "-", "=", "[", "]", ";", "'", ",", ".", "/", "\\", "`",
};
// clang-format on

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string_view keyName(Key key) {
  const auto i = static_cast<size_t>(key);
  // A value past the table, such as Key::Count, reads as "none".
  return i < kNames.size() ? kNames[i] : "none";
}

std::optional<Key> keyFromName(std::string_view name) {
  const std::string n = lower(name);
  if (n == "enter") return Key::Return;
  // Starting at 1 leaves out "none", so that text gives nullopt rather than Key::None.
  for (size_t i = 1; i < kNames.size(); ++i) {
    if (kNames[i] == n) return static_cast<Key>(i);
  }
  return std::nullopt;
}

}  // namespace ah
