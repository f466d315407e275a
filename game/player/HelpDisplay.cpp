#include "game/player/HelpDisplay.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/OverlayText.h"
#include "game/flow/ControlsPage.h"
#include "kits/touch/InputLabels.h"
#include "kits/touch/VirtualButtons.h"

namespace ah {

AH_REFLECT(HelpDisplay) {
  t.field(AH_FIELD(showSeconds));
  t.field(AH_FIELD(fadeSeconds));
}

namespace {
// Moving, using and dropping are taught by the first-time hints when they are first needed.
constexpr const char* kActions[] = {"Sprint", "Jump", "Crouch", "Prone", "Fire",
                                    "Zoom", "Reload", "Bullet Time", "Pause"};
}  // namespace

std::string HelpDisplay::describe(Device device) const {
  if (device == Device::Touch) return {};
  const VirtualButtons* vb = VirtualButtons::active(world());
  if (!vb) return {};
  const bool pad = device == Device::Gamepad;
  std::string out;
  int onLine = 0;
  for (const char* action : kActions) {
    const std::string keys = bindingLabel(*vb, action, pad ? InputDevice::Gamepad : InputDevice::Keyboard);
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
  // The device last used decides the names; a change shows the help again.
  Device now = Device::Keyboard;
  switch (world().system<InputSystem>().lastDevice()) {
    case InputDevice::Keyboard: now = Device::Keyboard; break;
    case InputDevice::Gamepad: now = Device::Gamepad; break;
    case InputDevice::Touch: now = Device::Touch; break;
  }
  if (now != device_) {
    device_ = now;
    shownFor_ = 0.0f;
  }
  // Panels and the pause menu hold the game and cover the screen, and an advert covers it
  // while the game runs: the time waits for play the player can see.
  const InputSystem& input = world().system<InputSystem>();
  const bool playing = Time::timeScale() > 0.0f && input.blockerAt(input.screenSize() * 0.5f) == 0;
  if (playing) shownFor_ += Time::unscaledDeltaTime();
  const float left = showSeconds - shownFor_;
  alpha_ = playing ? std::clamp(left / std::max(0.01f, fadeSeconds), 0.0f, 1.0f) : 0.0f;
  // Bindings may change on the settings page while the game is paused.
  text_ = alpha_ > 0.0f ? describe(device_) : std::string();
  apply();
}

void HelpDisplay::apply() {
  for (OverlayText* t : gameObject().getComponentsInChildren<OverlayText>(true)) {
    t->text = alpha_ > 0.0f ? text_ : std::string();
    t->color.a = alpha_ * (t->gameObject().name() == "Shadow" ? 0.8f : 1.0f);
  }
}

}  // namespace ah
