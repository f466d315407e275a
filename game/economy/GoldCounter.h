#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// The gold the player has, on a menu: "Gold: " and the stored "Gold" (never below 0), kept up
// to date every frame on the UI text of its object.
class GoldCounter : public Behaviour {
  AH_COMPONENT(GoldCounter, Behaviour)

 public:
  void update() override;
};

}  // namespace ah
