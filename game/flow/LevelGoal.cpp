#include "game/flow/LevelGoal.h"

#include "game/flow/GameWaveManager.h"

namespace ah {

AH_REFLECT(LevelGoal) {
  t.field(AH_FIELD(waves));
  t.field(AH_FIELD(reached));
}

void LevelGoal::update() {
  if (reached) return;
  if (!waves) waves = getComponent<GameWaveManager>();
  GameWaveManager* w = waves.get();
  // The target is set when the waves start; before that it reads 0.
  if (!w || w->killzombies <= 0 || w->killedCount < w->killzombies) return;
  reached = true;
  w->FinalWave();
}

}  // namespace ah
