#include "game/flow/LevelGoal.h"

#include "game/flow/GameWaveManager.h"

namespace ah {

void LevelGoal::reflect(TypeBuilder<LevelGoal>& t) {
  t.field("waves", &LevelGoal::waves);
  t.field("reached", &LevelGoal::reached);
}
AH_REGISTER_COMPONENT(LevelGoal);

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
