/*
 * Carries out the use action on screws and loose objects by making their rigid body dynamic, so
 * that they drop. PickUpItem() is the entry point; its screw branch needs the WorldPlayer that
 * start() looks up, because the tool in hand, the count and the noise target live there. The
 * body's kinematic state doubles as the mark of an object not yet used, and sequences handle the
 * delayed sounds and removal.
 */
#include "game/world/Ammo2pickup.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Texture.h"
#include "game/flow/LocalisedMessage.h"
#include "game/world/WorldPlayer.h"
#include "game/world/WorldSound.h"

namespace ah {

AH_REFLECT(Ammo2pickup) {
  t.field(AH_FIELD(myTransform));
  t.field(AH_FIELD(screw1));
  t.field(AH_FIELD(tap2));
  t.field(AH_FIELD(tap1));
  t.field(AH_FIELD(targettap1));
  t.field(AH_FIELD(pickupSound));
  t.field(AH_FIELD(fullSound));
  t.field(AH_FIELD(ammoPickupReticle));
  t.field(AH_FIELD(textaim));
  t.field(AH_FIELD(FPSPlayerComponent));
  t.field(AH_FIELD(playerObj));
  t.field(AH_FIELD(vorrick));
  t.method("PickUpItem", &Ammo2pickup::PickUpItem);
  t.method("delaysoundkey1", &Ammo2pickup::delaysoundkey1);
}

namespace {

constexpr LocalisedMessage kNeedScrewdriver{
    "need a screwdriver",          "besoin d'un tournevis",         "ho bisogno di un cacciavite",
    "brauche einen Schraubenzieher", "necesita un destornillador", "precisa de uma chave de fenda",
    "нужна отвертка",              "需要一把螺丝刀"};

const SoundAt kToolSound{1.0f, 1.0f, 1.0f, 10.0f, 50.0f};

// An object without a rigid body counts as not kinematic, so PickUpItem() leaves it alone.
bool kinematic(GameObject& o) {
  auto* body = o.getComponent<RigidBody>();
  return body && body->isKinematic();
}

void letFall(GameObject& o) {
  if (auto* body = o.getComponent<RigidBody>()) {
    body->setKinematic(false);
    body->wakeUp();
  }
}

}  // namespace

WorldPlayer* Ammo2pickup::player() const {
  // The field holds a plain Component, so this casts across to WorldPlayer; null when it is empty
  // or of another type.
  return dynamic_cast<WorldPlayer*>(FPSPlayerComponent.get());
}

void Ammo2pickup::onEnable() {
  if (screw1) kNeedScrewdriver.apply(textaim);
}

void Ammo2pickup::start() {
  myTransform = &transform();
  if (!FPSPlayerComponent) {
    if (auto* p = world().findComponent<WorldPlayer>()) {
      FPSPlayerComponent = dynamic_cast<Component*>(p);
    }
  }
  if (FPSPlayerComponent) playerObj = &FPSPlayerComponent->gameObject();
  if (playerObj) {
    for (Collider* mine : gameObject().getComponents<Collider>()) {
      for (Collider* theirs : playerObj->getComponents<Collider>()) {
        // The exclusion works on two colliders at a time, hence the loop over each pair.
        Physics::ignoreCollision(*mine, *theirs);
      }
    }
  }
}

void Ammo2pickup::PickUpItem() {
  WorldPlayer* p = player();
  if (screw1 && kinematic(gameObject()) && p && p->holdsScrewdriver()) {
    letFall(gameObject());
    p->setScrewsLoosened(p->screwsLoosened() + 1);
    // The count is the level's: the fourth screw anywhere frees this screw's cover.
    if (p->screwsLoosened() >= kScrewsPerCover && tap1) letFall(*tap1);
    gameObject().setTag("Untagged");
    p->setNoiseTarget(targettap1.get());
    startSequence(delaysoundkey());
  }
  // Read again after the screw branch: a screw that has just been let fall is no longer kinematic
  // and skips this block.
  if (tap2 && kinematic(gameObject())) {
    letFall(gameObject());
    gameObject().setTag("Untagged");
    playSoundAt(world(), fullSound, transform().position(), kToolSound);
    if (vorrick) startSequence(delayvorrick());
  }
}

void Ammo2pickup::delaysoundkey1() { startSequence(delaysoundkey()); }

Sequence Ammo2pickup::delaysoundkey() {
  co_await wait(0.1f);
  if (!fullSound) co_return;
  // The position is read after the wait, so the sound comes from where the object has got to by
  // then.
  playSoundAt(world(), fullSound, transform().position(), kToolSound);
  if (WorldPlayer* p = player()) p->setTouchKey(false);
}

Sequence Ammo2pickup::delayvorrick() {
  co_await wait(2.0f);
  playSoundAt(world(), pickupSound, transform().position(), kToolSound);
  // Tested again, since the reference may have emptied during the two seconds.
  if (vorrick) world().destroy(*vorrick);
}

}  // namespace ah
