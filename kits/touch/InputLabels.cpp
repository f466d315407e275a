/*
 * Turns the input names used in button bindings into the short texts a prompt shows. inputLabel()
 * translates one name, through the pad table or the mouse and key tables; inputLabels() does so
 * for each part of a comma-separated list. bindingLabel() fetches an action's list from
 * VirtualButtons and labels its first entry only. A name that no table knows comes back trimmed
 * but otherwise unchanged, so a prompt still has something to show.
 */
#include "kits/touch/InputLabels.h"

#include <array>
#include <cctype>

#include "engine/core/SystemServices.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Key.h"
#include "kits/touch/VirtualButtons.h"

namespace ah {

namespace {

// English, French, Italian, German, Spanish, Portuguese, Russian, Chinese (Simplified).
using Texts = std::array<const char*, 8>;
constexpr Texts kSpace{"Space", "Espace", "Spazio", "Leertaste", "Espacio", "Espaço", "Пробел", "空格"};
// Indexed by mouse button number: 0 left, 1 right, 2 middle.
constexpr Texts kMouse[] = {
    {"Left click", "Clic gauche", "Clic sinistro", "Linksklick", "Clic izquierdo", "Clique esquerdo", "ЛКМ", "鼠标左键"},
    {"Right click", "Clic droit", "Clic destro", "Rechtsklick", "Clic derecho", "Clique direito", "ПКМ", "鼠标右键"},
    {"Middle click", "Clic milieu", "Clic centrale", "Mittelklick", "Clic central", "Clique do meio", "СКМ",
     "鼠标中键"},
};

// Language values count from 1 after None, so value 2 reads index 1, the French text. The enum and
// the arrays must keep the same order; None falls back to English.
std::string inLanguage(const Texts& t) {
  const Language l = SystemServices::systemLanguage();
  return l == Language::None ? t[0] : t[static_cast<size_t>(l) - 1];
}

// As pads print them.
std::string padLabel(GamepadButton b) {
  switch (b) {
    case GamepadButton::A: return "A";
    case GamepadButton::B: return "B";
    case GamepadButton::X: return "X";
    case GamepadButton::Y: return "Y";
    case GamepadButton::LeftShoulder: return "LB";
    case GamepadButton::RightShoulder: return "RB";
    case GamepadButton::Start: return "Start";
    case GamepadButton::Back: return "Back";
    case GamepadButton::LeftStick: return "L3";
    case GamepadButton::RightStick: return "R3";
    case GamepadButton::DpadUp: return "D-pad ↑";
    case GamepadButton::DpadDown: return "D-pad ↓";
    case GamepadButton::DpadLeft: return "D-pad ←";
    case GamepadButton::DpadRight: return "D-pad →";
    // Count is no button; it leaves the switch and gives an empty label.
    case GamepadButton::Count: break;
  }
  return {};
}

std::string keyLabel(Key k) {
  switch (k) {
    case Key::Space: return inLanguage(kSpace);
    // Keycaps print no side.
    case Key::LeftShift:
    case Key::RightShift: return "Shift";
    case Key::LeftCtrl:
    case Key::RightCtrl: return "Ctrl";
    case Key::LeftAlt:
    case Key::RightAlt: return "Alt";
    case Key::Escape: return "Esc";
    case Key::Return: return "Enter";
    case Key::KeypadEnter: return "Num Enter";
    case Key::Up: return "↑";
    case Key::Down: return "↓";
    case Key::Left: return "←";
    case Key::Right: return "→";
    default: break;
  }
  std::string name(keyName(k));
  // Keypad keys are named in brackets: "[5]" becomes "Num 5".
  if (name.size() == 3 && name.front() == '[' && name.back() == ']') return "Num " + name.substr(1, 1);
  // "e" -> "E", "f1" -> "F1", "page up" -> "Page Up".
  bool start = true;
  for (char& c : name) {
    if (start) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    start = c == ' ';
  }
  return name;
}

std::string trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

std::string inputLabel(std::string_view input, bool gamepad) {
  const std::string name = trimmed(input);
  if (gamepad) {
    // The triggers are axes rather than buttons, so they are matched by name before the button
    // lookup.
    if (name == "left trigger") return "LT";
    if (name == "right trigger") return "RT";
    if (auto b = gamepadButtonFromName(name)) return padLabel(*b);
    return name;
  }
  // The exact length keeps "mouse 10" from being read as button 1, and the digit range keeps the
  // index inside kMouse.
  if (name.rfind("mouse ", 0) == 0 && name.size() == 7 && name[6] >= '0' && name[6] <= '2') {
    return inLanguage(kMouse[name[6] - '0']);
  }
  if (auto k = keyFromName(name)) return keyLabel(*k);
  return name;
}

std::string inputLabels(std::string_view list, bool gamepad) {
  std::string out;
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const std::string label = inputLabel(list.substr(0, comma), gamepad);
    // Empty entries add neither text nor a separator, so "e,,f" gives "E, F".
    if (!label.empty()) out += (out.empty() ? "" : ", ") + label;
    // Needed to end the loop: npos + 1 wraps to 0, so the line below would remove nothing and the
    // last entry would repeat forever.
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return out;
}

std::string bindingLabel(const VirtualButtons& buttons, std::string_view action, InputDevice device) {
  if (device == InputDevice::Touch) return {};
  const bool pad = device == InputDevice::Gamepad;
  const std::string list = pad ? buttons.gamepadBinding(action) : buttons.binding(action);
  // Without a comma find() gives npos and substr() takes the whole list. "c, left ctrl" yields
  // "c", shown as "C".
  const std::string first = trimmed(std::string_view(list).substr(0, list.find(',')));
  return first.empty() ? std::string() : inputLabel(first, pad);
}

}  // namespace ah
