#include "game/player/HelpDisplay.h"

#include <algorithm>
#include <cctype>
#include <span>
#include <utility>

#include <glm/geometric.hpp>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/OverlayText.h"
#include "game/flow/ControlsPage.h"
#include "kits/touch/VirtualButtons.h"

namespace ah {

void HelpDisplay::reflect(TypeBuilder<HelpDisplay>& t) {
  t.field("showSeconds", &HelpDisplay::showSeconds);
  t.field("fadeSeconds", &HelpDisplay::fadeSeconds);
}
AH_REGISTER_COMPONENT(HelpDisplay);

namespace {
// Moving, using and dropping are taught by the first-time hints when they are first needed.
constexpr const char* kActions[] = {"Sprint", "Jump", "Crouch", "Prone", "Fire",
                                    "Zoom", "Reload", "Bullet Time", "Pause"};

using Names = std::pair<const char*, const char*>;
constexpr Names kKeys[] = {{"left shift", "Shift"}, {"right shift", "Shift"}, {"left ctrl", "Ctrl"},
                           {"right ctrl", "Ctrl"},  {"left alt", "Alt"},      {"right alt", "Alt"},
                           {"escape", "Esc"},       {"mouse 0", "LMB"},       {"mouse 1", "RMB"},
                           {"mouse 2", "MMB"}};
constexpr Names kPad[] = {{"left shoulder", "LB"}, {"right shoulder", "RB"}, {"left trigger", "LT"},
                          {"right trigger", "RT"}, {"left stick", "L3"},     {"right stick", "R3"}};

std::string capitalised(std::string s) {
  bool start = true;
  for (char& c : s) {
    if (start) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    start = c == ' ';
  }
  return s;
}

// The first input of a binding list, as players know it from their keyboard or pad.
std::string shortName(const std::string& list, bool gamepad) {
  std::string s = list.substr(0, list.find(','));
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  if (s.empty()) return s;
  for (const Names& n : gamepad ? std::span<const Names>(kPad) : std::span<const Names>(kKeys)) {
    if (s == n.first) return n.second;
  }
  return capitalised(s);
}
}  // namespace

std::string HelpDisplay::describe(Device device) const {
  if (device == Device::Touch) return {};
  const VirtualButtons* vb = VirtualButtons::active(const_cast<World&>(world()));
  if (!vb) return {};
  const bool pad = device == Device::Gamepad;
  std::string out;
  int onLine = 0;
  for (const char* action : kActions) {
    const std::string keys = shortName(pad ? vb->gamepadBinding(action) : vb->binding(action), pad);
    if (keys.empty()) continue;
    if (onLine == 2) {
      out += '\n';
      onLine = 0;
    } else if (onLine == 1) {
      out += "     ";
    }
    out += keys;
    out += "  ";
    out += ControlsPage::caption(action);
    ++onLine;
  }
  return out;
}

void HelpDisplay::start() {
  shownFor_ = 0.0f;
  alpha_ = Time::timeScale() > 0.0f ? 1.0f : 0.0f;
  text_ = describe(device_);
  apply();
}

void HelpDisplay::update() {
  const InputSystem& in = world().system<InputSystem>();
  // The device last used decides the names; a change shows the help again.
  Device now = device_;
  if (in.touchCount() > 0) now = Device::Touch;
  for (int b = 0; b < static_cast<int>(GamepadButton::Count); ++b) {
    if (in.getGamepadButtonDown(static_cast<GamepadButton>(b))) now = Device::Gamepad;
  }
  if (glm::length(in.leftStick()) > 0.5f || glm::length(in.rightStick()) > 0.5f) now = Device::Gamepad;
  for (int k = 1; k < static_cast<int>(Key::Count); ++k) {
    if (in.getKeyDown(static_cast<Key>(k))) now = Device::Keyboard;
  }
  for (int m = 0; m < 3; ++m) {
    if (in.getMouseButtonDown(m)) now = Device::Keyboard;
  }
  if (now != device_) {
    device_ = now;
    shownFor_ = 0.0f;
  }
  // Panels and the pause menu hold the game and cover the screen: the time waits for play.
  const bool playing = Time::timeScale() > 0.0f;
  if (playing) shownFor_ += Time::unscaledDeltaTime();
  const float left = showSeconds - shownFor_;
  alpha_ = playing ? std::clamp(left / std::max(0.01f, fadeSeconds), 0.0f, 1.0f) : 0.0f;
  // Bindings may change on the settings page while the game is paused.
  text_ = describe(device_);
  apply();
}

void HelpDisplay::apply() {
  for (OverlayText* t : gameObject().getComponentsInChildren<OverlayText>(true)) {
    t->text = alpha_ > 0.0f ? text_ : std::string();
    t->color.a = alpha_ * (t->gameObject().name() == "Shadow" ? 0.8f : 1.0f);
  }
}

}  // namespace ah
