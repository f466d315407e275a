#pragma once

#include "kits/fps/NpcAttack.h"

namespace ah {

// The kit's NPC attack with the game's rule for the kid: every attack that lands on something
// tagged "kid" adds 0.1 to the kid's hit bar (on top of what the impact effects add).
class GameNpcAttack : public NpcAttack {
  AH_COMPONENT(GameNpcAttack, NpcAttack)

 protected:
  void onHit(const RaycastHit& hit) override;
};

}  // namespace ah
