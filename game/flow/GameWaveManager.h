#pragma once

#include "kits/fps/WaveManager.h"

namespace ah {

// The kit's wave manager with the level's rules: the per-level keys reset at the start, the
// kill target from the level number, the objective line, the police response to the kills,
// and the final-wave sequence the scene may start.
class GameWaveManager : public WaveManager {
  AH_COMPONENT(GameWaveManager, WaveManager)

 public:
  Ref<GameObject> win;
  Ref<GameObject> swat;
  Ref<GameObject> swatshield;
  Ref<GameObject> robots;
  Ref<GameObject> stars;
  // The player component (the game's player, for bullet time); found when left empty.
  Ref<Component> fpsPlayer;

  // Closes the level: finished line, "EndLevel", the next level unlocked, the end sound with
  // bullet time, a blink of the line, then `win`.
  void FinalWave();

  // The objective line for these numbers and the current keys.
  static std::string objectiveLine(const WaveObjectiveDisplay& d);

 protected:
  void prepareLevel() override;
  void displaysReady() override;
  void everyFrame() override;

 private:
  Sequence finalWave();
  void setStars(float fill);
  // Shows a stage's object; the police spawners in it join a wave that is already under way.
  void activateStage(const Ref<GameObject>& stage);
  bool endSoundPlayed_ = false;
};

}  // namespace ah
