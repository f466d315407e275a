#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class FPSPlayer;
class Image;

// The parts of the player's interface that only show what the player component already
// knows: how far the clock has slowed in bullet time, and a red flash when health drops.
class PlayerHud final : public Behaviour {
  AH_COMPONENT(PlayerHud, Behaviour)

 public:
  // Found through the main camera's controller when unset.
  Ref<FPSPlayer> player;
  // Filled from 0 (normal speed) to 1 (fully slowed); its object shows only while slowed.
  Ref<Image> bulletTimeBar;
  // Covers the screen in the player's pain colour, fading out.
  Ref<Image> damageFlash;
  float flashSeconds = 0.6f;

  void start() override;
  void update() override;

 private:
  float lastHealth_ = 0;
  float flash_ = 0;  // 1 at a hit, down to 0
};

}  // namespace ah
