#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "kits/fps/DamageReceivers.h"
#include "kits/fps/PlayerHooks.h"

namespace ah {

// The kit's own player vitals, for scenes without the game's player (the kit test room): health,
// hunger and thirst, blocking with the weapon in hand, and death by reloading the scene.
class KitPlayer : public Behaviour, public PlayerDamageReceiver, public PlayerHooks {
  AH_COMPONENT(KitPlayer, Behaviour)

 public:
  float hitPoints = 100.0f;
  float maxHitPoints = 100.0f;
  float hungerPoints = 0.0f;
  float thirstPoints = 0.0f;
  bool invulnerable = false;
  bool canBackstab = true;
  bool usePlayerHunger = false;
  bool usePlayerThirst = false;
  bool dead = false;
  double lastHitTime = -100.0;
  float lastDamage = 0.0f;  // after the block
  float reachDistance = 2.5f;
  std::shared_ptr<AudioClip> painSound, dieSound;

  // The use ray: what "Use" would reach now (an object tagged "Usable"), or null.
  GameObject* usableInReach() const;

  // PlayerDamageReceiver
  void ApplyDamage(float damage, Transform* attacker, bool isMeleeAttack) override;
  void UpdateHitTime() override;
  // PlayerHooks
  bool zoomedState() const override;
  bool decidesZoom() const override { return false; }
  bool backstabAllowed() const override { return canBackstab; }
  bool invulnerableState() const override { return invulnerable; }
  void setInvulnerable(bool on) override { invulnerable = on; }
  bool hungerThirstOn() const override { return usePlayerHunger && usePlayerThirst; }
  void setHungerThirst(bool on) override { usePlayerHunger = usePlayerThirst = on; }
  void RestartMap() override;
  void HealPlayer(float healAmt, bool isHungryThirsty) override;
  void UpdateHunger(float hungerAmt) override;
  void UpdateThirst(float thirstAmt) override;

  void update() override;
  void onGUI() override;
};

}  // namespace ah
