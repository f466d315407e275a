#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// The player's key help: a short list of the controls the first-time hints do not teach (run,
// jump, crouch, lie down, attack, aim, reload, slow motion, pause), each with its binding on the
// device last used. It shows for the first seconds of play and again whenever the player
// changes device, then fades. Touch screens carry their own pictures, so there it stays hidden.
// Written into every overlay text of its object and children (a shadow child reads better).
class HelpDisplay : public Behaviour {
  AH_COMPONENT(HelpDisplay, Behaviour)

 public:
  enum class Device { Keyboard, Gamepad, Touch };

  float showSeconds = 12.0f;  // of play, not counting paused time
  float fadeSeconds = 1.5f;

  // The help text for a device, from the level's current bindings.
  std::string describe(Device device) const;
  Device device() const { return device_; }
  // 0 hidden .. 1 fully shown.
  float visibility() const { return alpha_; }

  void start() override;
  void update() override;

 private:
  void apply();

  Device device_ = Device::Keyboard;
  float shownFor_ = 0.0f;
  float alpha_ = 0.0f;
  std::string text_;
};

}  // namespace ah
