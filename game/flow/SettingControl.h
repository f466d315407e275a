#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// Ties the slider or toggle on its object to one of the player's settings (by the name in
// GameSettings' table): it shows the stored value when it appears, and every change the player
// makes is stored and applied at once.
class SettingControl : public Behaviour {
  AH_COMPONENT(SettingControl, Behaviour)

 public:
  std::string setting;

  void start() override;
  void onEnable() override;
  // Shows the setting's current value again, without applying it.
  void refresh();

 private:
  bool bound_ = false;
};

}  // namespace ah
