/*
 * Carries a character from its first hit to its corpse. ApplyDamage takes off hit points, may turn
 * the character on its attacker and, at zero, picks a death by the number of rigid bodies found on
 * enable. With one or none, Die finishes the character in the same call and may swap in a
 * replacement body; with more, RagDollDie raises a flag and update later hands the bones to
 * physics. Both deaths go through leaveTheLiving for the registry and wave tallies, and both
 * switch the controller off.
 */
#include "game/opponents/CharacterDamage.h"

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "game/world/WorldPlayer.h"
#include "game/world/WorldSound.h"
#include "kits/fps/BodyRemover.h"
#include "kits/fps/ExplosiveObject.h"
#include "kits/fps/NpcAttack.h"
#include "kits/fps/NpcController.h"
#include "kits/fps/NpcRegistry.h"
#include "kits/fps/NpcSpawner.h"
#include "kits/fps/Pickups.h"
#include "kits/fps/StuckProjectile.h"
#include "kits/fps/WaveManager.h"
#include "kits/fps/Walker.h"
#include "kits/fps/Weapon.h"
#include "kits/fps/WeaponInventory.h"
#include "engine/physics/CharacterMover.h"

namespace ah {

AH_REFLECT(CharacterDamage) {
  t.field(AH_FIELD(AIComponent));
  t.field(AH_FIELD(RemoveBodyComponent));
  t.field(AH_FIELD(hitPoints));
  t.field(AH_FIELD(initialHitPoints));
  t.field(AH_FIELD(gunItem));
  t.field(AH_FIELD(gunObj));
  t.field(AH_FIELD(gunInst));
  t.field(AH_FIELD(jumping1));
  t.field(AH_FIELD(sloMoKillChance));
  t.field(AH_FIELD(bodies));
  t.field(AH_FIELD(ragdollActive));
  t.field(AH_FIELD(ragdollState));
  t.field(AH_FIELD(down));
  t.field(AH_FIELD(fall));
  t.field(AH_FIELD(crawling));
  t.field(AH_FIELD(die));
  t.field(AH_FIELD(deadReplacement));
  t.field(AH_FIELD(dead));
  t.field(AH_FIELD(dieSound));
  t.field(AH_FIELD(notParent));
  t.field(AH_FIELD(removeBody));
  t.field(AH_FIELD(gunStayTime));
  t.field(AH_FIELD(sloMoDeathChance));
  t.field(AH_FIELD(sloMoBackstab));
  t.field(AH_FIELD(sloMoDeathTime));
  t.field(AH_FIELD(sloMoBackstabTime));
  t.field(AH_FIELD(exploder));
  t.field(AH_FIELD(mafia));
  t.field(AH_FIELD(attackerPos2));
  t.field(AH_FIELD(attackDir2));
  t.field(AH_FIELD(myTransform));
  t.field(AH_FIELD(explosionCheck));
  t.field(AH_FIELD(raymask));
  t.method("Die", &CharacterDamage::Die);
}

namespace {

// Bodies on objects switched on from `root` down. Read by the active flags themselves, since
// while `root` is being switched on its children may not count as active yet.
void collectActiveBodies(GameObject& o, std::vector<RigidBody*>& out) {
  // An inactive object cuts off its whole branch, so bodies further down are left out even if
  // their own objects are switched on.
  if (!o.activeSelf()) return;
  for (RigidBody* b : o.getComponents<RigidBody>()) out.push_back(b);
  for (Transform* c : o.transform().children()) collectActiveBodies(c->gameObject(), out);
}

std::vector<RigidBody*> activeBodies(GameObject& root) {
  std::vector<RigidBody*> out;
  collectActiveBodies(root, out);
  return out;
}

}  // namespace

WorldPlayer* CharacterDamage::player() const { return world().findComponent<WorldPlayer>(); }

// The capsule of the walker on the controller's player object.
CharacterMover* CharacterDamage::playerCapsule() const {
  GameObject* p = AIComponent ? AIComponent->player() : nullptr;
  Walker* walker = p ? p->getComponent<Walker>() : nullptr;
  if (!walker) return nullptr;
  // A capsule linked on the walker comes before one found on its object.
  return walker->capsule ? walker->capsule.get() : walker->getComponent<CharacterMover>();
}

// The player's current weapon is swinging: a melee weapon (swing delay above 0) or a melee
// attack under way.
bool CharacterDamage::playerInMeleeAttack() const {
  WeaponInventory* inventory = WeaponInventory::ofPlayer();
  if (!inventory) inventory = world().findComponent<WeaponInventory>(true);
  Weapon* weapon = inventory ? inventory->currentWeaponBehavior() : nullptr;
  return weapon && (weapon->meleeSwingDelay > 0.0f || weapon->meleeActive);
}

// Both routes to the player component (the weapon's and the camera's) end at the one player.
void CharacterDamage::bulletTime(float seconds) {
  WorldPlayer* p = player();
  // The sequence is started on the player and not on this character, which may be destroyed while
  // the effect still runs. Without a player the cast gives null and nothing happens.
  if (auto* owner = dynamic_cast<Component*>(p)) owner->startSequence(p->ActivateBulletTime(seconds));
}

// Rewinds the state before playing it, so a second hit during "gshot" starts the clip over. A
// missing controller, animation or state is passed over quietly, so callers need not check first.
void CharacterDamage::playOnce(const char* stateName) {
  Animation* anim = AIComponent ? AIComponent->anim.get() : nullptr;
  AnimationState* s = anim ? anim->state(stateName) : nullptr;
  if (!s) return;
  s->setWrapMode(WrapMode::Once);
  s->setTime(0.0f);
  anim->play(stateName);
}

void CharacterDamage::onEnable() {
  die = down = fall = false;
  myTransform = &transform();
  RemoveBodyComponent = getComponent<BodyRemover>();
  // It must not clear a living character.
  if (removeBody && RemoveBodyComponent) RemoveBodyComponent->setEnabled(false);
  if (!AIComponent) AIComponent = getComponent<NpcController>();
  // Every enable starts from initialHitPoints, so a value written to hitPoints beforehand is lost.
  hitPoints = initialHitPoints;
  // The size of this list decides the kind of death: two or more bodies make a rag doll, fewer an
  // animated character. It is rebuilt here only, so bodies switched on later do not count.
  bodies.clear();
  for (RigidBody* b : activeBodies(gameObject())) bodies.emplace_back(b);
}

void CharacterDamage::update() {
  if (bodies.size() < 2) return;
  NpcController* npc = AIComponent.get();
  // A handover is due when the two flags are equal. Both off gives the bones to animation and sets
  // ragdollState; both on gives them to physics and clears it. While they differ nothing happens,
  // so each handover runs for one frame: a living character rests at off and on, a dead one at on
  // and off.
  if (!ragdollActive && !ragdollState) {
    // A living rag doll: animation drives the bones.
    for (auto& b : bodies) {
      if (b) b->setKinematic(true);
    }
    if (npc) {
      if (npc->useAnimator && npc->animator) {
        npc->animator->setEnabled(true);
      } else if (npc->anim) {
        npc->anim->setEnabled(true);
        if (npc->anim->has("idle")) npc->anim->play("idle");
      }
    }
    if (gunObj) {
      gunObj->gameObject().setActive(true);
      // A gun dropped earlier goes when the carried one comes back.
      if (gunInst) world().destroy(*gunInst);
    }
    ragdollState = true;
  } else if (ragdollActive && ragdollState) {
    // The first frame after a rag-doll death: physics takes over.
    if (npc && npc->useAnimator && npc->animator) npc->animator->setEnabled(false);
    if (npc) {
      Collider* capsule = playerCapsule();
      for (auto& c : npc->colliders) {
        if (!c) continue;
        // Lets the body's own colliders hit each other again now that physics is to move them. The
        // double loop meets each pair twice, and the second time changes nothing.
        for (auto& other : npc->colliders) {
          if (other && other.get() != c.get()) Physics::ignoreCollision(*c, *other, false);
        }
        // The player walks through the corpse.
        if (capsule && capsule->gameObject().activeInHierarchy()) {
          Physics::ignoreCollision(*c, *capsule, true);
        }
      }
    }
    for (auto& b : bodies) {
      if (b) b->setKinematic(false);
    }
    // The carried gun is only hidden, and a separate copy takes its place: it starts at the same
    // position and rotation, is turned over, and is moved 0.35 units along the character's forward
    // direction.
    if (gunObj) {
      gunObj->gameObject().setActive(false);
      if (gunItem) {
        gunInst = world().instantiate(*gunItem, gunObj->position(), gunObj->rotation());
        if (gunInst) {
          gunInst->setActive(true);
          Transform& g = gunInst->transform();
          g.rotate({0.0f, 180.0f, 180.0f});
          g.setPosition(g.position() + transform().forward() * 0.35f);
          // With zero or less, no removal time is set on the dropped gun.
          if (gunStayTime > 0.0f) {
            if (auto* pickup = gunInst->getComponent<WeaponPickup>()) pickup->DestroyAfter(gunStayTime);
          }
        }
      }
    }
    ragdollState = false;
  }
}

void CharacterDamage::ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos,
                                  Transform* attacker, bool isPlayer, bool isExplosion,
                                  RigidBody* /*hitBody*/, float /*bodyForce*/) {
  // Zero hit points block further hits, so a death is not run twice. A falling character takes no
  // damage either, for as long as up keeps fall set.
  if (hitPoints <= 0.0f || fall) return;
  NpcController* npc = AIComponent.get();

  // 2. A character hurt badly turns on whoever hurt it (hit points before this hit).
  if (npc && !npc->damaged && !npc->huntPlayer && initialHitPoints != 0.0f &&
      hitPoints / initialHitPoints < 0.65f && attacker && !isExplosion) {
    // Reached at 64 of 100 initial hit points, but not at 70. Both branches set damaged, so once a
    // target is chosen here a later attacker does not change it through this code.
    if (isPlayer) {
      if (!npc->ignoreFriendlyFire) {
        npc->target = npc->player();
        CharacterMover* capsule = playerCapsule();
        // A quarter of the capsule's height: 2.0 gives 0.5, and no capsule gives 0.
        npc->targetEyeHeight = (capsule ? capsule->height() : 0.0f) * 0.25f;
        npc->playerAttacked = true;
        npc->targetNpc = nullptr;
        npc->damaged = true;
      }
    } else if (auto* other = attacker->gameObject().getComponent<NpcController>();
               other && other->factionNumber != npc->factionNumber) {
      npc->target = &attacker->gameObject();
      npc->targetNpc = other;
      npc->targetEyeHeight = other->eyeHeight;
      npc->damaged = true;
    }
  }

  // 3. Hit points, unless the hit is a backstab that does not kill.
  if (hitPoints - damage > 0.0f) {
    // At 100 hit points a melee blow of 30 from behind leaves 100, and the same blow from the
    // front leaves 70. A blow of 100 or more does not come here and kills from either side.
    if (npc && npc->playerIsBehind && playerInMeleeAttack()) {
      if (sloMoBackstab) bulletTime(sloMoBackstabTime);
    } else {
      hitPoints -= damage;
      if (!(npc && npc->mech)) playOnce("gshot");
    }
  } else {
    // Damage of 120 on 100 hit points leaves 0, not -20.
    hitPoints = 0.0f;
  }

  // 4.
  explosionCheck = isExplosion;
  // Position, direction and the explosion flag are kept because pushCorpse needs them later and
  // takes no arguments.
  attackerPos2 = attackerPos;
  attackDir2 = attackDir;
  if (npc) npc->attackedTime = static_cast<float>(world().time().time);
  if (hitPoints > 0.0f) return;

  // 6. Death.
  if (npc && npc->voiceSource) npc->voiceSource->stop();
  // The random number is drawn before isPlayer is looked at, so a kill by another character uses
  // one up too.
  if (sloMoDeathChance >= world().random().value() && isPlayer) bulletTime(sloMoDeathTime);
  const size_t n = bodies.size();
  if (npc) {
    if (NavMeshAgent* agent = npc->agent.get()) agent->stop();
    npc->stopAllSequences();
  }
  // The sound outlives the character, which a replacement body may remove this frame.
  if (dieSound) {
    SoundAt how{1.0f, 0.0f, 1.0f, 1.0f, 500.0f};
    how.delay = 0.1f;
    how.pitchFromTimeScale = true;
    playSoundAt(world(), dieSound, transform().position(), how);
  }
  if (n <= 1) {
    Die();
    return;
  }
  if (!ragdollActive) {
    RagDollDie(nullptr, 0.0f);
    if (sloMoKillChance >= world().random().value()) bulletTime(1.0f);
  }
}

// Both deaths call this. A registry linked on the controller is preferred to a search of the
// world. A spawned character is also taken off its spawner and added to one of the wave manager's
// two tallies, chosen by mafia; one without a spawner changes neither tally.
void CharacterDamage::leaveTheLiving() {
  NpcController* npc = AIComponent.get();
  if (!npc) return;
  NpcRegistry* registry = npc->npcRegistry ? npc->npcRegistry.get() : NpcRegistry::find(world());
  if (registry) registry->Unregister(*npc);
  if (npc->spawned && npc->spawner) {
    NpcSpawner& spawner = *npc->spawner;
    spawner.Remove(*npc);
    if (WaveManager* waves = spawner.waveManager.get()) {
      if (mafia) {
        ++waves->killedCount;
      } else {
        ++waves->killedcops;
      }
    }
  }
}

void CharacterDamage::Die() {
  NpcController* npc = AIComponent.get();
  // 1. The animated death needs a death sound.
  if (dieSound) {
    if (npc && npc->anim) npc->anim->stop();
    if (auto* animator = getComponent<Animator>()) animator->setEnabled(false);
    // Has to come after the stop above, which would otherwise end this clip as well.
    playOnce("die");
    if (exploder) {
      if (auto* blast = exploder->getComponent<ExplosiveObject>()) blast->setEnabled(true);
    }
    if (npc && npc->npcAttack) npc->npcAttack->setEnabled(false);
    if (sloMoKillChance >= world().random().value()) bulletTime(1.0f);
  }
  // 2-4.
  leaveTheLiving();
  if (npc) {
    if (NavMeshAgent* agent = npc->agent.get()) agent->stop();
    npc->stopAllSequences();
    npc->setEnabled(false);
  }
  // 5.
  if (RemoveBodyComponent) RemoveBodyComponent->setEnabled(removeBody);
  // 6. Without a replacement the character stays where it fell.
  if (!deadReplacement) return;

  // 7. Projectiles stuck in the body fall out and can be picked up.
  for (StuckProjectile* p : gameObject().getComponentsInChildren<StuckProjectile>(true)) {
    GameObject& o = p->gameObject();
    // Detached first, because the character they hang from is destroyed at the end of this method
    // and would take them along.
    o.transform().setParent(nullptr);
    if (auto* body = o.getComponent<RigidBody>()) body->setKinematic(false);
    if (auto* box = o.getComponent<BoxCollider>()) box->setTrigger(false);
    o.setTag("Usable");
    p->falling = true;
  }

  // 8-9. The replacement body takes the character's pose.
  GameObject* body = world().instantiate(deadReplacement->gameObject(), transform().position(),
                                         transform().rotation());
  // Everything below needs the new body; pushCorpse uses dead without a check.
  if (!body) return;
  body->setActive(true);
  dead = &body->transform();
  // From here on this is the corpse's remover, so the last steps set removal on the new body and
  // not on the character about to go.
  RemoveBodyComponent = body->getComponent<BodyRemover>();
  CopyTransformsRecurse(transform(), *dead);

  // 10. The player walks through it.
  if (CharacterMover* capsule = playerCapsule()) {
    for (Collider* c : body->getComponentsInChildren<Collider>()) {
      Physics::ignoreCollision(*c, *capsule, true);
    }
  }
  // 11.
  pushCorpse();
  // 12-13.
  if (RemoveBodyComponent) RemoveBodyComponent->setEnabled(removeBody);
  GameObject* gone = &gameObject();
  // With notParent set, the parent goes with everything under it; a character without a parent
  // goes alone.
  if (notParent && transform().parent()) gone = &transform().parent()->gameObject();
  world().destroy(*gone);
}

void CharacterDamage::pushCorpse() {
  // The corpse was posed through its transforms a moment ago, and the cast below has to find its
  // colliders at the new places.
  Physics::syncTransforms();
  RaycastHit hit;
  // Retraces the hit: a sphere of radius 0.2 is swept from the attacker along the attack direction
  // for up to 750 units, so the part it meets takes the push.
  const bool found = Physics::sphereCast(attackerPos2, 0.2f, attackDir2, hit, 750.0f, raymask);
  // Only the x component is tested, as the push always has been.
  if (found && hit.rigidbody && attackDir2.x != 0.0f) {
    hit.rigidbody->addForce(attackDir2 * 10.0f, ForceMode::Impulse);
    return;
  }
  const Vec3 here = transform().position();
  // Used when the cast pushed nothing. An explosion throws every body of the corpse, each with its
  // own random strength, while other hits push only the one named "Chest".
  for (RigidBody* b : dead->gameObject().getComponentsInChildren<RigidBody>()) {
    if (explosionCheck) {
      // The blast centre is taken 2.5 units below the attacker.
      const Vec3 centre = attackerPos2 + kUp * -2.5f;
      // The lowered centre gives the push an upward part: for a corpse level with the attacker and
      // 2.5 units away, it points 45 degrees up.
      const float r = world().random().range(4.5f, 7.5f);
      b->addForce(glm::normalize(here - centre) * r, ForceMode::Impulse);
    } else if (b->gameObject().name() == "Chest") {
      b->addForce(glm::normalize(here - attackerPos2) * 10.0f, ForceMode::Impulse);
    }
  }
}

void CharacterDamage::RagDollDie(RigidBody* /*hitBody*/, float /*bodyForce*/) {
  NpcController* npc = AIComponent.get();
  if (dieSound) {
    if (npc && npc->anim) npc->anim->stop();
    if (auto* animator = getComponent<Animator>()) animator->setEnabled(false);
  }
  leaveTheLiving();
  if (npc && npc->useAnimator && npc->animator) npc->animator->setEnabled(false);
  // Only the flag is raised here. This component stays enabled while the controller is switched
  // off, so its update can still free the bones.
  ragdollActive = true;
  if (npc && npc->npcAttack) {
    if (npc->npcAttack->muzzleFlash) npc->npcAttack->muzzleFlash->setEnabled(false);
    npc->npcAttack->setEnabled(false);
  }
  if (npc) {
    npc->stopAllSequences();
    if (npc->agent) npc->agent->setEnabled(false);
    npc->setEnabled(false);
  }
  if (RemoveBodyComponent) RemoveBodyComponent->setEnabled(removeBody);
}

// Matches children by name, level by level, taking the first source child with the name. A child
// without a match keeps its place relative to its parent, and nothing below it is visited. The
// parent is set before its children, since moving it afterwards would carry them away from their
// copied poses.
void CharacterDamage::CopyTransformsRecurse(Transform& src, Transform& dst) {
  dst.setPositionAndRotation(src.position(), src.rotation());
  for (Transform* d : dst.children()) {
    for (Transform* s : src.children()) {
      if (s->gameObject().name() == d->gameObject().name()) {
        CopyTransformsRecurse(*s, *d);
        break;
      }
    }
  }
}

// Knocks the character down and brings it back. While "die" plays, fall shields it from damage; it
// then lies still for ten seconds, open to hits, and a random draw decides between standing up and
// crawling. down stays set until the end.
Sequence CharacterDamage::up() {
  down = true;
  fall = true;
  if (AIComponent && AIComponent->agent) AIComponent->agent->stop();
  playOnce("die");
  co_await wait(1.3f);
  // Switched off so that the body holds its pose on the ground, and on again before the next clip.
  if (auto* anim = getComponent<Animation>()) anim->setEnabled(false);
  fall = false;
  co_await wait(10.0f);
  // If die was set during the wait, the character stays down with its animation off.
  if (die) co_return;
  if (auto* anim = getComponent<Animation>()) anim->setEnabled(true);
  if (world().random().range(0, 2) == 0) {
    playOnce("standup");
    co_await wait(1.3f);
  } else {
    crawling = true;
    if (AIComponent && AIComponent->anim && AIComponent->anim->has("crawling")) {
      AIComponent->anim->play("crawling");
    }
  }
  down = false;
}

Sequence CharacterDamage::jumping() {
  jumping1 = true;
  // The roll is made once, as the jump begins; jumping1 then stays set for three seconds whatever
  // it gave.
  if (sloMoKillChance >= world().random().value()) bulletTime(1.0f);
  co_await wait(3.0f);
  jumping1 = false;
}

}  // namespace ah
