#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class NpcController;

// The soldier bought in the shop, beside his (friendly) NPC controller: he follows the player
// and, every `lookInterval`, takes on the nearest living enemy within `range`; when it falls he
// goes back to following.
class SoldierCompanion : public Behaviour {
  AH_COMPONENT(SoldierCompanion, Behaviour)

 public:
  float range = 16.0f;
  float lookInterval = 0.5f;

  // One look: keeps a living target, drops a dead one, picks the nearest enemy in range.
  void Look();
  void start() override;

 private:
  Sequence watch();
  NpcController* nearestEnemy(const NpcController& self) const;
};

}  // namespace ah
