#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class NpcController;
class WaveManager;

// Makes characters from templates when its wave manager releases a wave: `perWave[i]`
// characters for wave i (the last figure repeats), drawn in turn from `templates`, placed at
// the spawner's children (or the spawner itself), `spawnInterval` apart. Each spawned one knows
// its spawner; deaths take it off `spawnedNpcs`.
class NpcSpawner : public Behaviour {
  AH_COMPONENT(NpcSpawner, Behaviour)

 public:
  std::vector<Ref<GameObject>> templates;
  std::vector<int> perWave{3};
  float spawnInterval = 0.5f;
  int maxAlive = 16;
  Ref<WaveManager> waveManager;
  std::vector<Ref<NpcController>> spawnedNpcs;

  // Starts releasing wave `wave` (0-based).
  void ReleaseWave(int wave);
  // One character now; nullptr without a usable template.
  NpcController* SpawnOne();
  // A spawned character died (or left): off the list, counted by the wave manager.
  void Remove(NpcController& npc);
  int aliveCount() const;
  bool releasing() const { return releasing_.running(); }

 private:
  Sequence release(int count);
  SequenceHandle releasing_;
  int nextTemplate_ = 0;
  int nextPoint_ = 0;
};

}  // namespace ah
