#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "kits/fps/DamageReceivers.h"

namespace ah {

class NpcController;
class RigidBody;

// One hit collider of a character (head, chest, a limb on layer 13): forwards hits to the
// character's CharacterDamage, the player's scaled by `damageMultiplier`, with this part's
// rigid body and push force; keeps dead characters' parts from colliding with it while its
// character lives; and on a `brian` part plays the flinch "gshot" with a 3 s pause of the part's
// collider and, by chance, a second of bullet time.
class LocationDamage : public Behaviour, public BodyPartDamageReceiver {
  AH_COMPONENT(LocationDamage, Behaviour)

 public:
  Ref<NpcController> AIComponent;
  float damageMultiplier = 1.0f;
  float damageForce = 2.75f;
  Ref<GameObject> scream;
  bool screamState = false;
  bool brian = false;
  Ref<Transform> myTransform;
  Ref<RigidBody> thisRigidBody;

  void ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos, Transform* attacker,
                   bool isPlayer, bool isExplosion) override;
  void hitbrian();

  void onEnable() override;
  void onCollisionEnter(const Collision& collision) override;

 private:
  Sequence enablecollider();
};

}  // namespace ah
