#pragma once

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "kits/fps/DamageReceivers.h"

namespace ah {

class AudioClip;
class BodyRemover;
class CharacterMover;
class NpcController;
class RigidBody;
class WorldPlayer;

// Hit points and death of a non-player character, beside its NPC controller. A character hurt
// badly turns on its attacker; a melee hit from behind becomes the player's slow motion
// instead of damage. A character with one rigid body dies animated ("die") and may hand over
// to a replacement body; one with more is a rag doll: its bones are kinematic under animation
// while it lives and are handed to physics on death, dropping a usable copy of its weapon.
class CharacterDamage : public Behaviour, public CharacterDamageReceiver {
  AH_COMPONENT(CharacterDamage, Behaviour)

 public:
  Ref<NpcController> AIComponent;
  Ref<BodyRemover> RemoveBodyComponent;
  float hitPoints = 0.0f;
  float initialHitPoints = 100.0f;
  Ref<GameObject> gunItem;
  Ref<Transform> gunObj;
  Ref<GameObject> gunInst;
  bool jumping1 = false;
  float sloMoKillChance = 0.5f;
  std::vector<Ref<RigidBody>> bodies;
  bool ragdollActive = false;
  bool ragdollState = false;
  bool down = false;
  bool fall = false;
  bool crawling = false;
  bool die = false;
  // A template of the dead body; a non-rag-doll death leaves a copy of it in the character's
  // pose (`dead`).
  Ref<Transform> deadReplacement;
  Ref<Transform> dead;
  std::shared_ptr<AudioClip> dieSound;
  bool notParent = false;
  bool removeBody = false;
  float gunStayTime = -1.0f;
  float sloMoDeathChance = 0.0f;
  bool sloMoBackstab = true;
  float sloMoDeathTime = 0.9f;
  float sloMoBackstabTime = 0.9f;
  Ref<GameObject> exploder;
  bool mafia = false;
  Vec3 attackerPos2{0};
  Vec3 attackDir2{0};
  Ref<Transform> myTransform;
  bool explosionCheck = false;
  int raymask = 1 << 13;

  void ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos, Transform* attacker,
                   bool isPlayer, bool isExplosion, RigidBody* hitBody,
                   float bodyForce) override;
  void Die();
  void RagDollDie(RigidBody* hitBody, float bodyForce);
  // Gives `dst` the world pose of `src`, then each child of `dst` that of its namesake under
  // `src`.
  static void CopyTransformsRecurse(Transform& src, Transform& dst);

  // The knock-down and the jump window; nothing in the game starts them by itself.
  Sequence up();
  Sequence jumping();

  void onEnable() override;
  void update() override;

 private:
  WorldPlayer* player() const;
  CharacterMover* playerCapsule() const;
  bool playerInMeleeAttack() const;
  void bulletTime(float seconds);
  void leaveTheLiving();
  void playOnce(const char* state);
  void pushCorpse();
};

}  // namespace ah
