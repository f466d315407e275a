#pragma once

#include "kits/fps/WeaponEffects.h"

namespace ah {

// The kit's impact effects with the game's two special surfaces: a hit on the apparition
// ("Slender") fills the hit bar by the player's weapon damage and progress, a hit on the kid
// ("kid") by a tenth.
class GameWeaponEffects : public WeaponEffects {
  AH_COMPONENT(GameWeaponEffects, WeaponEffects)

 protected:
  void onTaggedImpact(const std::string& tag, const RaycastHit& hit, Weapon* weapon) override;
};

}  // namespace ah
