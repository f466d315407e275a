#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// A floating reward shown when a character dies: it turns to the camera, shows its reward, and
// pays it out as rounds for the primary weapon (at most 999), level score and gold. Each
// activation pays again.
class KillPopup : public Behaviour {
  AH_COMPONENT(KillPopup, Behaviour)

 public:
  int score = 0;
  int weapon = 0;  // the primary weapon's place in the list, read from "Weapon"

  static constexpr int kMaxAmmo = 999;

  void onEnable() override;

 protected:
  virtual std::string line() const = 0;
};

}  // namespace ah
