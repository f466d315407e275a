/*
 * Runs a friendly soldier by steering NpcControllers: at intervals Look() draws nearby hunters
 * onto him, then picks a foe or sends him back to the player. In each change of target the fields
 * are set first and RestartBehaviour() called last. When he falls, his attackers are handed back
 * to the player and the looking ends.
 */
#include "game/economy/SoldierCompanion.h"

#include "engine/core/World.h"
#include "game/opponents/CharacterDamage.h"
#include "kits/fps/NpcController.h"

namespace ah {

AH_REFLECT(SoldierCompanion) {
  t.field(AH_FIELD(range)).byDefault(16.0f).range(1, 100);
  t.field(AH_FIELD(lookInterval)).byDefault(0.5f).range(0.05f, 5);
  t.field(AH_FIELD(preferMargin)).byDefault(1.0f).range(0, 20);
  t.method("Look", &SoldierCompanion::Look);
}

namespace {

// A character without CharacterDamage counts as standing as long as it is enabled and active;
// exactly 0 hit points is down.
bool standing(const NpcController& npc) {
  if (!npc.enabled() || !npc.gameObject().activeInHierarchy()) return false;
  const CharacterDamage* d = npc.gameObject().getComponent<CharacterDamage>();
  return !d || d->hitPoints > 0;
}

bool enemy(const NpcController& npc) { return npc.factionNumber != 1 && !npc.kid && standing(npc); }

}  // namespace

void SoldierCompanion::start() { startSequence(watch()); }

// Waits before the first look, and ends after the look that finds him fallen.
Sequence SoldierCompanion::watch() {
  while (!fallen_) {
    co_await wait(lookInterval);
    Look();
  }
}

// Checks his state at this moment, whereas fallen_ changes only at the next look.
bool SoldierCompanion::alive() const {
  const NpcController* self = getComponent<NpcController>();
  return self && standing(*self);
}

NpcController* SoldierCompanion::nearestEnemy(const NpcController& self) const {
  NpcController* best = nullptr;
  // Starting from range makes it the inclusive limit. On equal distances the later one wins: with
  // range 16 and foes at 12, 9 and 9, the second at 9 is taken.
  float bestDistance = range;
  for (NpcController* npc : world().findComponents<NpcController>()) {
    if (npc == &self || !enemy(*npc)) continue;
    const float d = self.distanceTo(npc->gameObject());
    if (d <= bestDistance) {
      bestDistance = d;
      best = npc;
    }
  }
  return best;
}

void SoldierCompanion::drawEnemies(NpcController& self) {
  for (NpcController* npc : world().findComponents<NpcController>()) {
    if (npc == &self || !enemy(*npc) || npc->target.get() == &gameObject()) continue;
    const float toMe = npc->distanceTo(gameObject());
    if (toMe > npc->attackRange) continue;
    // Only a hunter turns: one still on its round has seen nobody yet.
    if (!npc->hunting && !npc->damaged) continue;
    // He must be nearer than the player by more than the margin. With a margin of 1 and the
    // soldier at 5, a player at 6 keeps the enemy and one at 6.5 loses it.
    if (toMe + preferMargin >= npc->distanceToPlayer()) continue;
    npc->target = &gameObject();
    npc->targetNpc = &self;
    npc->targetEyeHeight = self.eyeHeight;
    npc->hunting = true;
    npc->RestartBehaviour();
  }
}

void SoldierCompanion::releaseEnemies() {
  for (NpcController* npc : world().findComponents<NpcController>()) {
    // Enemies that are down are left alone, so their behaviour is not restarted.
    if (npc->target.get() != &gameObject() || !enemy(*npc)) continue;
    npc->target = npc->player();
    npc->targetNpc = nullptr;
    npc->RestartBehaviour();
  }
}

void SoldierCompanion::Look() {
  NpcController* self = getComponent<NpcController>();
  if (!self) return;
  if (!standing(*self)) {
    // Fallen: whoever fought him goes back to the player, and he looks no more.
    if (!fallen_) releaseEnemies();
    fallen_ = true;
    return;
  }
  // Done before the check of his own foe, so he goes on drawing enemies during a fight.
  drawEnemies(*self);
  NpcController* current = self->targetNpc.get();
  // He stays with a foe until it falls, even if another comes nearer.
  if (current && standing(*current)) return;
  NpcController* foe = nearestEnemy(*self);
  if (!foe) {
    // Restarts once when a fight ends, not at every look while he is already following. Testing
    // followPlayer also covers a foe whose reference has become null.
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
  self->target = &foe->gameObject();
  self->targetNpc = foe;
  self->targetEyeHeight = foe->eyeHeight;
  self->hunting = true;
  self->RestartBehaviour();
}

}  // namespace ah
