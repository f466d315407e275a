#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class GameWaveManager;

// Starts the level's final-wave sequence once the gangsters killed reach the level's target.
class LevelGoal : public Behaviour {
  AH_COMPONENT(LevelGoal, Behaviour)

 public:
  Ref<GameWaveManager> waves;  // the one on this object when unset
  bool reached = false;

  void update() override;
};

}  // namespace ah
