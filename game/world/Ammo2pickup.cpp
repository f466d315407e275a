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

void Ammo2pickup::reflect(TypeBuilder<Ammo2pickup>& t) {
  t.field("myTransform", &Ammo2pickup::myTransform);
  t.field("screw1", &Ammo2pickup::screw1);
  t.field("tap2", &Ammo2pickup::tap2);
  t.field("tap1", &Ammo2pickup::tap1);
  t.field("targettap1", &Ammo2pickup::targettap1);
  t.field("pickupSound", &Ammo2pickup::pickupSound);
  t.field("fullSound", &Ammo2pickup::fullSound);
  t.field("ammoPickupReticle", &Ammo2pickup::ammoPickupReticle);
  t.field("textaim", &Ammo2pickup::textaim);
  t.field("FPSPlayerComponent", &Ammo2pickup::FPSPlayerComponent);
  t.field("playerObj", &Ammo2pickup::playerObj);
  t.field("vorrick", &Ammo2pickup::vorrick);
  t.method("PickUpItem", &Ammo2pickup::PickUpItem);
  t.method("delaysoundkey1", &Ammo2pickup::delaysoundkey1);
}
AH_REGISTER_COMPONENT(Ammo2pickup);

namespace {

constexpr LocalisedMessage kNeedScrewdriver{
    "need a screwdriver",          "besoin d'un tournevis",         "ho bisogno di un cacciavite",
    "brauche einen Schraubenzieher", "necesita un destornillador", "precisa de uma chave de fenda",
    "нужна отвертка",              "需要一把螺丝刀"};

const SoundAt kToolSound{1.0f, 1.0f, 1.0f, 10.0f, 50.0f};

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
  playSoundAt(world(), fullSound, transform().position(), kToolSound);
  if (WorldPlayer* p = player()) p->setTouchKey(false);
}

Sequence Ammo2pickup::delayvorrick() {
  co_await wait(2.0f);
  playSoundAt(world(), pickupSound, transform().position(), kToolSound);
  if (vorrick) world().destroy(*vorrick);
}

}  // namespace ah
