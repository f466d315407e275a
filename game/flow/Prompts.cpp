#include "game/flow/Prompts.h"

#include <cctype>

#include "engine/core/World.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Key.h"
#include "game/flow/ControlsPage.h"
#include "game/flow/LocalisedMessage.h"
#include "kits/touch/VirtualButtons.h"

namespace ah {

namespace {

constexpr LocalisedMessage kSpace{"Space", "Espace", "Spazio", "Leertaste", "Espacio", "Espaço", "Пробел", "空格"};
constexpr LocalisedMessage kMouse[] = {
    {"Left click", "Clic gauche", "Clic sinistro", "Linksklick", "Clic izquierdo", "Clique esquerdo", "ЛКМ", "鼠标左键"},
    {"Right click", "Clic droit", "Clic destro", "Rechtsklick", "Clic derecho", "Clique direito", "ПКМ", "鼠标右键"},
    {"Middle click", "Clic milieu", "Clic centrale", "Mittelklick", "Clic central", "Clique do meio", "СКМ",
     "鼠标中键"},
};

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
    case GamepadButton::Count: break;
  }
  return {};
}

std::string keyLabel(Key k) {
  switch (k) {
    case Key::Space: return kSpace.resolve();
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
  if (name.size() == 3 && name.front() == '[' && name.back() == ']') return "Num " + name.substr(1, 1);
  // "left shift" -> "Left Shift", "e" -> "E", "f1" -> "F1".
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
    if (name == "left trigger") return "LT";
    if (name == "right trigger") return "RT";
    if (auto b = gamepadButtonFromName(name)) return padLabel(*b);
    return name;
  }
  if (name.rfind("mouse ", 0) == 0 && name.size() == 7 && name[6] >= '0' && name[6] <= '2') {
    return kMouse[name[6] - '0'].resolve();
  }
  if (auto k = keyFromName(name)) return keyLabel(*k);
  return name;
}

std::string actionPrompt(World& world, std::string_view action, InputDevice device) {
  const VirtualButtons* vb = VirtualButtons::active(world);
  if (!vb) return {};
  if (device == InputDevice::Touch) return ControlsPage::caption(action);
  const bool pad = device == InputDevice::Gamepad;
  const std::string list = pad ? vb->gamepadBinding(action) : vb->binding(action);
  const std::string first = trimmed(std::string_view(list).substr(0, list.find(',')));
  return first.empty() ? std::string() : inputLabel(first, pad);
}

std::string actionPrompt(World& world, std::string_view action) {
  return actionPrompt(world, action, world.system<InputSystem>().lastDevice());
}

}  // namespace ah
