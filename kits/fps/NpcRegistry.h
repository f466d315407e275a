#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class NpcController;

// The living characters of a level (on the object "NPC Manager"). Controllers add themselves
// when they start and leave when they die or go.
class NpcRegistry : public Behaviour {
  AH_COMPONENT(NpcRegistry, Behaviour)

 public:
  void Register(NpcController& npc);
  void Unregister(NpcController& npc);
  // Every character following the player stops following and walks to `point`.
  void MoveFollowers(const Vec3& point);
  // A gunshot or a loud noise: each hostile character within its hearing range comes.
  void ReportNoise(const Vec3& position, GameObject* source = nullptr);
  std::vector<NpcController*> npcs() const;

  static NpcRegistry* find(World& world);

 private:
  std::vector<Ref<NpcController>> npcs_;
};

}  // namespace ah
