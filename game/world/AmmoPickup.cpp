/*
 * Handles the use action on carried items and hiding places. For an item, PickUpItem() starts the
 * drop of whatever is in the hand and puts the new one there through take(); delaysoundkey() then
 * waits for the dropped one to settle and reports the landing as a noise. For a hiding place,
 * hide() sets the player's state and hideON, and update() keeps the camera there until the
 * player's hidden flag falls. The fields grounded, fall and speed carry a drop across frames.
 */
#include "game/world/AmmoPickup.h"


#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "game/flow/CaptionSource.h"
#include "game/flow/LocalisedMessage.h"
#include "game/player/FPSPlayer.h"
#include "game/story/bigbrother.h"
#include "game/world/DoorScript.h"
#include "game/world/WorldPlayer.h"
#include "kits/fps/PlayerMover.h"
#include "kits/fps/Walker.h"
#include "game/world/WorldSound.h"
#include "kits/common/Flashlight.h"

namespace ah {

AH_REFLECT(AmmoPickup) {
  t.field(AH_FIELD(myTransform));
  t.field(AH_FIELD(key));
  t.field(AH_FIELD(screwdriver));
  t.field(AH_FIELD(mask));
  t.field(AH_FIELD(soccerball));
  t.field(AH_FIELD(kidobj));
  t.field(AH_FIELD(hide1));
  t.field(AH_FIELD(hide2));
  t.field(AH_FIELD(hide3));
  t.field(AH_FIELD(locker1));
  t.field(AH_FIELD(locker2));
  t.field(AH_FIELD(locker3));
  t.field(AH_FIELD(locker4));
  t.field(AH_FIELD(grounded));
  t.field(AH_FIELD(fall));
  t.field(AH_FIELD(hideON));
  t.field(AH_FIELD(loockscript1));
  t.field(AH_FIELD(locker1door));
  t.field(AH_FIELD(locker1door2));
  t.field(AH_FIELD(keynumber));
  t.field(AH_FIELD(fullSound));
  t.field(AH_FIELD(ammoPickupReticle));
  t.field(AH_FIELD(textaim));
  t.field(AH_FIELD(maskmaterial));
  t.field(AH_FIELD(maskmaterialout));
  t.field(AH_FIELD(FPSPlayerComponent));
  t.field(AH_FIELD(playerObj));
  t.field(AH_FIELD(FPSMainCamera));
  t.field(AH_FIELD(speed));
  t.method("PickUpItem", &AmmoPickup::PickUpItem);
  t.method("delaysoundkey1", &AmmoPickup::delaysoundkey1);
}

namespace {

enum class Match { Number, Screwdriver, SoccerBall };

// keynumber is read only in Match::Number rows; the other rows carry 0 as a filler.
struct LabelRow {
  Match match;
  int keynumber;
  LocalisedMessage label;
};

// Tested in this order: a later row wins when an object matches two.
constexpr LabelRow kLabels[] = {
    {Match::Number, AmmoPickup::kMaskNumber,
     {"mask", "masque", "maschera", "Maske", "máscara", "mascarar", "маскировать", "面具"}},
    {Match::Number, 3,
     {"bookcase key", "clé de bibliothèque", "chiave libreria", "Bücherregalschlüssel",
      "llave de estantería", "chave estante", "книжный шкаф", "书柜钥匙"}},
    {Match::Number, 1,
     {"entrance door key", "clé de porte d'entrée", "chiave della porta d'ingresso",
      "Eingangstürschlüssel", "llave de la puerta de entrada", "chave da porta de entrada",
      "ключ от входной двери", "进门钥匙"}},
    {Match::Screwdriver, 0,
     {"screwdriver", "Tournevis", "Cacciavite", "Schraubendreher", "destornillador",
      "Chave de fenda", "отвертка", "螺丝刀"}},
    {Match::Number, 2,
     {"toilet key", "clé de toilette", "chiave del gabinetto", "Toilettenschlüssel",
      "llave de baño", "chave do banheiro", "ключ от туалета", "厕所钥匙"}},
    {Match::Number, 5,
     {"rooftop key", "clé sur le toit", "chiave sul tetto", "Schlüssel auf dem Dach",
      "llave de la azotea", "chave do telhado", "ключ на крыше", "屋顶钥匙"}},
    {Match::SoccerBall, 0,
     {"soccer ball", "ballon de football", "palla da calcio", "Fußball", "balón de fútbol",
      "bola de futebol", "футбольный мяч", "足球"}},
};

// Where a held item sits in the hand.
const Vec3 kHandPosition{0.015f, -0.005f, 0.025f};
const Vec3 kHandEuler{0.015f, 90.0f, 270.0f};
const Vec3 kScrewdriverEuler{0.015f, 0.0f, 270.0f};
const Vec3 kMaskPosition{0.005f, 0.001f, 0.007f};

}  // namespace

// Goes through the whole table without stopping. Number 2 with the screwdriver flag set first gets
// the screwdriver label and then the toilet key's, whose row comes later.
std::string AmmoPickup::aimLabel(int number, bool isScrewdriver, bool isSoccerBall,
                                 std::string current) {
  for (const LabelRow& row : kLabels) {
    const bool hit = row.match == Match::Number       ? number == row.keynumber
                     : row.match == Match::Screwdriver ? isScrewdriver
                                                       : isSoccerBall;
    if (hit) row.label.apply(current);
  }
  return current;
}

WorldPlayer* AmmoPickup::player() const {
  return dynamic_cast<WorldPlayer*>(FPSPlayerComponent.get());
}

// The present text goes in as the fallback, so an object that matches no row keeps the label it
// was given.
void AmmoPickup::onEnable() { textaim = aimLabel(keynumber, screwdriver, soccerball, textaim); }

void AmmoPickup::start() {
  myTransform = &transform();
  if (!FPSPlayerComponent) {
    if (auto* p = world().findComponent<WorldPlayer>()) {
      FPSPlayerComponent = dynamic_cast<Component*>(p);
    }
  }
  if (FPSPlayerComponent) playerObj = &FPSPlayerComponent->gameObject();
  // Keeps update() from measuring speed until take() has put the item in the hand once.
  grounded = true;
  // The player walks through items.
  if (playerObj) {
    for (Collider* mine : gameObject().getComponents<Collider>()) {
      for (Collider* theirs : playerObj->getComponents<Collider>()) {
        Physics::ignoreCollision(*mine, *theirs);
      }
    }
  }
}

void AmmoPickup::update() {
  // Speed is sampled only during a drop: take() clears grounded, fall marks the drop as running,
  // and delaysoundkey() resets both on landing.
  if (key && !grounded && fall) {
    if (auto* body = getComponent<RigidBody>()) speed = glm::length(body->velocity());
  }
  auto* fps = dynamic_cast<FPSPlayer*>(FPSPlayerComponent.get());
  if (!fps) return;
  // While hidden the view stays in the hiding place.
  if (!key && fps->hidden && hideON && FPSMainCamera) {
    FPSMainCamera->transform().setParent(&transform());
    // Written on every update while hidden, so whatever moved the camera since the last one is
    // undone. No rotation is set here.
    FPSMainCamera->transform().setPosition(transform().position());
  }
  // hidden belongs to the player and hideON to this place, so only a place that was entered reacts
  // when the player comes out.
  if (hideON && !fps->hidden) {
    hideON = false;
    if (isLocker()) {
      if (DoorScript* door = lockerDoor()) door->PlayOpenFXs();
      // Reverses the swap made in hide(): locker1door is active while the player is inside,
      // locker1door2 while not.
      if (locker1door) locker1door->setActive(false);
      if (locker1door2) locker1door2->setActive(true);
      relightTorches();
    }
  }
}

void AmmoPickup::putTorchesOut() {
  if (!FPSMainCamera) return;
  for (Flashlight* torch : FPSMainCamera->getComponentsInChildren<Flashlight>()) {
    // Only torches that were burning are remembered, so relightTorches() doesn't light one the
    // player had switched off.
    if (!torch->isOn()) continue;
    torch->switchOff();
    torchesOut_.emplace_back(torch);
  }
}

void AmmoPickup::relightTorches() {
  for (Ref<Flashlight>& torch : torchesOut_) {
    if (torch) torch->switchOn();
  }
  // Emptied so that the next stay in a locker starts its own list.
  torchesOut_.clear();
}

bool AmmoPickup::isLocker() const { return locker1 || locker2 || locker3 || locker4; }

// Null when no door object is set or it has no DoorScript; callers test for it.
DoorScript* AmmoPickup::lockerDoor() const {
  return loockscript1 ? loockscript1->getComponent<DoorScript>() : nullptr;
}

// A missing player component ends the call before anything changes. A missing mover only logs a
// warning: the player still counts as hidden, and update() still brings the camera over.
void AmmoPickup::hide(int place, bool isLockerPlace, const char* logLine) {
  auto* fps = dynamic_cast<FPSPlayer*>(FPSPlayerComponent.get());
  if (!fps) {
    Log::warningf("{}: a hiding place needs the player component", gameObject().path());
    return;
  }
  // Crouch and hide, and swap the on-screen buttons.
  fps->hidden = true;
  if (Walker* walker = fps->FPSWalkerComponent.get()) walker->SetCrouched(true);
  if (fps->buttoncrouch) fps->buttoncrouch->setActive(false);
  if (fps->walkbutton) fps->walkbutton->setActive(false);
  if (fps->buttonhidden) fps->buttonhidden->setActive(true);
  if (fps->buttondrop) fps->buttondrop->setActive(false);
  if (isLockerPlace) {
    if (locker1door) locker1door->setActive(true);
    if (locker1door2) locker1door2->setActive(false);
  }
  // The mover works whether or not it is enabled (a cinematic leaves it off).
  PlayerMover* mover = FPSMainCamera ? FPSMainCamera->getComponent<PlayerMover>() : nullptr;
  if (mover) {
    mover->MoveToPosition(place);
  } else {
    Log::warningf("{}: no player mover on FPSMainCamera to take the player into hiding",
                  gameObject().path());
  }
  hideON = true;
  if (isLockerPlace) {
    if (DoorScript* door = lockerDoor()) door->PlayClosedFXs();
    putTorchesOut();
  }
  Log::info(logLine);
}

// Asks the parent chain and not grounded, because take() clears grounded and it stays false after
// the item has left the hand.
bool AmmoPickup::inHand() const {
  WorldPlayer* p = player();
  return p && p->handAnchor() && transform().isChildOf(*p->handAnchor());
}

void AmmoPickup::PickUpItem() {
  // Each hiding flag set runs its block, in this order.
  if (hide1) hide(1, false, "hidden1");
  // The mover's preset numbers don't follow the order of the flags: hide2 goes to 3, while 2
  // belongs to locker1.
  if (hide2) hide(3, false, "hidden2");
  if (hide3) hide(4, false, "hidden3");
  if (locker1) hide(2, true, "locker1");
  if (locker2) hide(5, true, "locker2");
  if (locker3) hide(6, true, "locker3");
  if (locker4) hide(7, true, "locker4");
  WorldPlayer* p = player();
  // The hiding blocks above need no key flag; from here on only items that can be carried
  // continue.
  if (!key || !p || !p->handAnchor()) return;
  Transform& hand = *p->handAnchor();
  const int held = hand.childCount();
  // An item being dropped stays on the hand for another 0.2 s, so a swap briefly leaves two
  // children there. A further pick-up is refused until the old one is released.
  if (held >= 2) return;
  if (held == 1) {
    // releaseHeldItem() also lets go of child 0, so the old item has to be on the hand before the
    // new one.
    GameObject& h = hand.child(0)->gameObject();
    auto* item = h.getComponent<AmmoPickup>();
    // With fall already set a drop is under way; a second sequence could find the new item as
    // child 0 and release that instead.
    if (item && !item->fall) {
      item->fall = true;
      startSequence(p->delayfallkey());
    }
    if (GameObject* drop = p->dropButton()) drop->setActive(true);
    // The old item's effects are cleared before take() sets those of the new one. In the other
    // order, a screwdriver just picked up would not count as held.
    p->setHoldsScrewdriver(false);
    p->setMasked(false);
    // Undoes what take() did to the body and the box, so the old item can fall and land once it
    // leaves the hand.
    if (auto* body = h.getComponent<RigidBody>()) body->setKinematic(false);
    if (auto* box = h.getComponent<BoxCollider>()) box->setEnabled(true);
    if (item) item->delaysoundkey1();
    take(*p, true);
  } else {
    take(*p, true);
    if (GameObject* drop = p->dropButton()) drop->setActive(true);
  }
}

// Without applyFlags it stops after the tag, layer and standard hand pose, leaving the player's
// flags, the body and the box as they were.
void AmmoPickup::take(WorldPlayer& p, bool applyFlags) {
  grounded = false;
  // DoorScript::keyCheck() looks for this tag. releaseHeldItem() replaces it with Usable, so a
  // dropped item no longer counts as a key.
  gameObject().setTag("Key");
  gameObject().setLayer(8);
  transform().setParent(p.handAnchor(), false);
  transform().setLocalPosition(kHandPosition);
  transform().setLocalEulerAngles(kHandEuler);
  if (!applyFlags) return;
  if (screwdriver) {
    p.setHoldsScrewdriver(true);
    transform().setLocalEulerAngles(kScrewdriverEuler);
  }
  if (mask) {
    p.setMasked(true);
    if (auto* r = getComponent<MeshRenderer>(); r && maskmaterial) r->setMaterial(maskmaterial);
    // Overrides the standard pose set above, and the screwdriver's too if both flags are set.
    transform().setLocalPosition(kMaskPosition);
    transform().setLocalEulerAngles(Vec3(0.0f));
  }
  if (soccerball) {
    if (auto* bob = kidobj ? kidobj->getComponent<bigbrother>() : nullptr) bob->bigtellgoout();
    p.setHasSoccerBall(true);
  }
  // Keeps gravity and contacts off the item while it follows the hand. DoorScript::delayboxcoll()
  // switches the box on briefly for its key test.
  if (auto* body = getComponent<RigidBody>()) body->setKinematic(true);
  if (auto* box = getComponent<BoxCollider>()) box->setEnabled(false);
}

void AmmoPickup::delaysoundkey1() { startSequence(delaysoundkey()); }

// Polls every 0.1 s for the end of the fall: at speed 3 it goes on waiting, at 0.4 it ends once
// the item is off the hand.
Sequence AmmoPickup::delaysoundkey() {
  for (;;) {
    co_await wait(0.1f);
    // Still on the hand (the drop sequence lets go after 0.2 s) is not at rest, however slowly
    // the hand moves: the noise belongs where the item lands.
    if (speed < 1.0f && !inHand()) break;
  }
  // Reset before the test for a sound, so an item without fullSound still finishes its drop and
  // can be dropped again.
  grounded = true;
  fall = false;
  if (!fullSound) co_return;
  playSoundAt(world(), fullSound, transform().position(), {1.0f, 1.0f, 1.0f, 10.0f, 50.0f});
  if (auto* caption = getComponent<CaptionSource>()) caption->heard();
  if (WorldPlayer* p = player()) {
    if (GameObject* marker = p->dropMarker()) {
      // The marker is moved before it becomes the noise target, so the target already stands at
      // the landing spot.
      marker->transform().setPosition(transform().position());
      p->setNoiseTarget(marker);
    }
    p->setTouchKey(false);
  }
}

Sequence AmmoPickup::releaseHeldItem(Ref<Component> owner) {
  co_await wait(0.2f);
  // Resolved only after the wait, so a player that has gone in the meantime ends the sequence
  // quietly.
  auto* p = dynamic_cast<WorldPlayer*>(owner.get());
  if (!p) co_return;
  WorldPlayer& player = *p;
  Transform* hand = player.handAnchor();
  if (!hand || hand->childCount() == 0) co_return;
  Transform& held = *hand->child(0);
  GameObject& item = held.gameObject();
  item.setTag("Usable");
  item.setLayer(0);
  if (auto* pickup = item.getComponent<AmmoPickup>()) {
    if (pickup->mask && pickup->maskmaterialout) {
      if (auto* r = item.getComponent<MeshRenderer>()) r->setMaterial(pickup->maskmaterialout);
    }
    // Only the ball's flag is cleared here; PickUpItem() clears the screwdriver and mask flags
    // itself when it swaps items.
    if (pickup->soccerball) player.setHasSoccerBall(false);
  }
  // The pose is set while the item is still a child, so it is relative to the hand. After
  // detaching, the same numbers would be world coordinates and put the item near the world's
  // origin.
  held.setLocalPosition({0.0f, -0.005f, 0.0f});
  held.setLocalEulerAngles({90.0f, 90.0f, 270.0f});
  held.setParent(nullptr);
}

}  // namespace ah
