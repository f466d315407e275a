#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class CharacterDamage;
class NpcController;

// The soldier bought in the shop, beside his (friendly) NPC controller and his own character
// damage: he follows the player and, every `lookInterval`, takes on the nearest living enemy
// within `range`; when it falls he goes back to following. Enemies within their attack range
// that have him nearer than the player (by more than `preferMargin`) fight him instead, so he
// draws fire and can fall; when he does they turn back to the player.
class SoldierCompanion : public Behaviour {
  AH_COMPONENT(SoldierCompanion, Behaviour)

 public:
  float range = 16.0f;
  float lookInterval = 0.5f;
  float preferMargin = 1.0f;

  // One look: keeps a living target, drops a dead one, picks the nearest enemy in range; then
  // the enemies choose between him and the player.
  void Look();
  bool alive() const;
  void start() override;

 private:
  Sequence watch();
  NpcController* nearestEnemy(const NpcController& self) const;
  void drawEnemies(NpcController& self);
  void releaseEnemies();

  bool fallen_ = false;
};

}  // namespace ah
