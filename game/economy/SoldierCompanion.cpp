#include "game/economy/SoldierCompanion.h"

#include "engine/core/World.h"
#include "game/opponents/CharacterDamage.h"
#include "kits/fps/NpcController.h"

namespace ah {

void SoldierCompanion::reflect(TypeBuilder<SoldierCompanion>& t) {
  t.field("range", &SoldierCompanion::range).byDefault(16.0f).range(1, 100);
  t.field("lookInterval", &SoldierCompanion::lookInterval).byDefault(0.5f).range(0.05f, 5);
  t.method("Look", &SoldierCompanion::Look);
}
AH_REGISTER_COMPONENT(SoldierCompanion);

namespace {

bool standing(const NpcController& npc) {
  if (!npc.enabled() || !npc.gameObject().activeInHierarchy()) return false;
  const CharacterDamage* d = npc.gameObject().getComponent<CharacterDamage>();
  return !d || d->hitPoints > 0;
}

}  // namespace

void SoldierCompanion::start() { startSequence(watch()); }

Sequence SoldierCompanion::watch() {
  for (;;) {
    co_await wait(lookInterval);
    Look();
  }
}

NpcController* SoldierCompanion::nearestEnemy(const NpcController& self) const {
  NpcController* best = nullptr;
  float bestDistance = range;
  for (NpcController* npc : world().findComponents<NpcController>()) {
    if (npc == &self || npc->factionNumber == 1 || npc->kid || !standing(*npc)) continue;
    const float d = self.distanceTo(npc->gameObject());
    if (d <= bestDistance) {
      bestDistance = d;
      best = npc;
    }
  }
  return best;
}

void SoldierCompanion::Look() {
  NpcController* self = getComponent<NpcController>();
  if (!self || !self->enabled()) return;
  NpcController* current = self->targetNpc.get();
  if (current && standing(*current)) return;
  NpcController* enemy = nearestEnemy(*self);
  if (!enemy) {
    if (current || !self->followPlayer) {
      // The fight is over: back at the player's side.
      self->target = nullptr;
      self->targetNpc = nullptr;
      self->hunting = false;
      self->followPlayer = true;
      self->RestartBehaviour();
    }
    return;
  }
  self->followPlayer = false;
  self->target = &enemy->gameObject();
  self->targetNpc = enemy;
  self->targetEyeHeight = enemy->eyeHeight;
  self->hunting = true;
  self->RestartBehaviour();
}

}  // namespace ah
