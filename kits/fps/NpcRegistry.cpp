/*
 * Holds the level's characters in one list, free of duplicates, and passes group orders and noises
 * on to them. Entries whose character is gone are skipped by npcs() and swept out at the next
 * Unregister.
 */
#include "kits/fps/NpcRegistry.h"

#include <algorithm>

#include "engine/core/World.h"
#include "kits/fps/NpcController.h"

namespace ah {

AH_REFLECT(NpcRegistry) {
  t.method("MoveFollowers", &NpcRegistry::MoveFollowers);
}

NpcRegistry* NpcRegistry::find(World& world) {
  GameObject* mgr = world.find("NPC Manager");
  return mgr ? mgr->getComponent<NpcRegistry>() : nullptr;
}

void NpcRegistry::Register(NpcController& npc) {
  for (const auto& r : npcs_) {
    if (r.get() == &npc) return;
  }
  npcs_.emplace_back(&npc);
}

void NpcRegistry::Unregister(NpcController& npc) {
  std::erase_if(npcs_, [&](const Ref<NpcController>& r) { return !r || r.get() == &npc; });
}

std::vector<NpcController*> NpcRegistry::npcs() const {
  std::vector<NpcController*> out;
  for (const auto& r : npcs_) {
    if (NpcController* n = r.get()) out.push_back(n);
  }
  return out;
}

void NpcRegistry::MoveFollowers(const Vec3& point) {
  // npcs() returns a separate vector, so a character registering or unregistering during MoveTo
  // leaves this loop's sequence unchanged.
  for (NpcController* n : npcs()) {
    if (n->followPlayer && n->isActiveAndEnabled()) n->MoveTo(point);
  }
}

void NpcRegistry::ReportNoise(const Vec3& position, GameObject* source) {
  for (NpcController* n : npcs()) n->HearNoise(position, source);
}

}  // namespace ah
