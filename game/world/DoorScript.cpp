/*
 * Opens, closes and locks a door along with its sounds, hint text and navigation state. On a press
 * of Use, update() chooses between closing, opening and the locked rattle. A press on a door with
 * its key system on also enables the trigger boxes for a moment, so that keyCheck() can test the
 * item in the hand; the unlocked state it sets is acted on by a later press. Each method that
 * changes the lock or Opened finishes with updateNavigation(), so the mesh follows.
 */
#include "game/world/DoorScript.h"

#include <algorithm>

#include "engine/animation/Animation.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshGeometry.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/flow/CaptionSource.h"
#include "game/flow/LocalisedMessage.h"
#include "game/flow/Prompts.h"
#include "game/world/AmmoPickup.h"
#include "game/world/WorldPlayer.h"
#include "kits/touch/VirtualButtons.h"

namespace ah {

void DoorScript::DoorControls::reflect(RecordBuilder<DoorControls>& t) {
  t.field("openingSpeed", &DoorControls::openingSpeed);
  t.field("closingSpeed", &DoorControls::closingSpeed);
  t.field("closeStartFrom", &DoorControls::closeStartFrom);
  t.field("openMethod", &DoorControls::openMethod);
  t.field("openButton", &DoorControls::openButton);
  t.field("autoClose", &DoorControls::autoClose);
  t.field("OpenedAtStart", &DoorControls::OpenedAtStart);
}

void DoorScript::AnimNames::reflect(RecordBuilder<AnimNames>& t) {
  t.field("OpeningAnim", &AnimNames::OpeningAnim);
  t.field("LockedAnim", &AnimNames::LockedAnim);
}

void DoorScript::DoorSounds::reflect(RecordBuilder<DoorSounds>& t) {
  t.field("enabled", &DoorSounds::enabled);
  t.field("open", &DoorSounds::open);
  t.field("close", &DoorSounds::close);
  t.field("closed", &DoorSounds::closed);
  t.field("unlock", &DoorSounds::unlock);
  t.field("volume", &DoorSounds::volume);
  t.field("pitchRandom", &DoorSounds::pitchRandom);
}

void DoorScript::DoorTexts::reflect(RecordBuilder<DoorTexts>& t) {
  t.field("enabled", &DoorTexts::enabled);
  t.field("openingText", &DoorTexts::openingText);
  t.field("closingText", &DoorTexts::closingText);
  t.field("lockText", &DoorTexts::lockText);
  t.field("TextPrefab", &DoorTexts::TextPrefab);
}

void DoorScript::KeySystem::reflect(RecordBuilder<KeySystem>& t) {
  t.field("enabled", &KeySystem::enabled);
  t.field("isUnlock", &KeySystem::isUnlock);
  t.field("LockPrefab", &KeySystem::LockPrefab);
}

AH_REFLECT(DoorScript) {
  t.field(AH_FIELD(Childs));
  t.field(AH_FIELD(Joint01));
  t.field(AH_FIELD(Joint02));
  t.field(AH_FIELD(locker));
  t.field(AH_FIELD(lockerobj));
  t.field(AH_FIELD(PlayerHeadTag));
  t.field(AH_FIELD(controls));
  t.field(AH_FIELD(AnimationNames));
  t.field(AH_FIELD(doorSounds));
  t.field(AH_FIELD(doorTexts));
  t.field(AH_FIELD(keySystem));
  t.field(AH_FIELD(Opened));
  t.field(AH_FIELD(inZone));
  t.field(AH_FIELD(TextObj));
  t.field(AH_FIELD(theText));
  t.field(AH_FIELD(SoundFX));
  t.field(AH_FIELD(doorAnimation));
  t.field(AH_FIELD(LockAnim));
  t.field(AH_FIELD(FPSPlayerComponent));
  t.field(AH_FIELD(mainCamTransform));
  t.field(AH_FIELD(playerObj));
  t.field(AH_FIELD(initcoll));
  t.field(AH_FIELD(keynumber));
  t.field(AH_FIELD(ammoPickupReticle));
  t.field(AH_FIELD(ammoPickupReticle2));
  t.field(AH_FIELD(textaim));
  t.method("OpenDoor", &DoorScript::OpenDoor);
  t.method("CloseDoor", &DoorScript::CloseDoor);
  t.method("PlayOpenFXs", &DoorScript::PlayOpenFXs);
  t.method("PlayClosedFXs", &DoorScript::PlayClosedFXs);
  t.method("delayzonedoor", &DoorScript::delayzonedoor);
  t.method("Unlock", &DoorScript::Unlock);
  t.method("OpenText", &DoorScript::OpenText);
  t.method("CloseSound", &DoorScript::CloseSound);
  t.method("ShowHint", &DoorScript::ShowHint);
}

namespace {

constexpr std::string_view kLockOpen = "Lock_open";

struct MissingKey {
  int keynumber;
  LocalisedMessage label;
};

// The numbers are the ones key items carry: keyCheck() compares them, and AmmoPickup's label table
// names the same 1, 2, 3 and 5.
constexpr MissingKey kMissingKeys[] = {
    {3, {"need bookcase key", "besoin d'une clé de bibliothèque",
         "bisogno della chiave della libreria", "brauche Bücherregalschlüssel",
         "necesita llave de estantería", "precisa de chave de estante",
         "нужен ключ книжного шкафа", "需要书柜钥匙"}},
    {1, {"need entrance door key", "besoin d'une clé de porte d'entrée",
         "bisogno della chiave della porta d'ingresso", "brauche Eingangstürschlüssel",
         "necesita llave de la puerta de entrada", "precisa da chave da porta de entrada",
         "нужен ключ от входной двери", "需要入口门钥匙"}},
    {2, {"need toilet key", "besoin de clé de toilette", "Ho bisogno della chiave del gabinetto",
         "brauche Toilettenschlüssel", "necesita llave de baño", "precisa de chave do banheiro",
         "нужен ключ от туалета", "需要厕所钥匙"}},
    {5, {"need rooftop key", "besoin d'une clé sur le toit", "bisogno di chiave sul tetto",
         "brauche Dachschlüssel", "necesita llave de la azotea", "precisa de chave no telhado",
         "нужен ключ на крыше", "需要屋顶钥匙"}},
};

// Without an active VirtualButtons no press is seen, so neither update() nor keyCheck() acts.
bool usePressed(World& world) {
  VirtualButtons* buttons = VirtualButtons::active(world);
  return buttons && buttons->getButtonDown("Use");
}

}  // namespace

// Gives an empty string for a number without a row, such as 4.
std::string DoorScript::missingKeyLabel(int number) {
  for (const MissingKey& row : kMissingKeys) {
    if (row.keynumber == number) return row.label.resolve();
  }
  return {};
}

WorldPlayer* DoorScript::player() const {
  return dynamic_cast<WorldPlayer*>(FPSPlayerComponent.get());
}

void DoorScript::onEnable() {
  // A door whose number has no row keeps the textaim it was given.
  for (const MissingKey& row : kMissingKeys) {
    if (row.keynumber == keynumber) row.label.apply(textaim);
  }
}

void DoorScript::start() {
  // 1. The door's parts and the player.
  Childs.clear();
  // Collected before the SoundFX child is created below, so that child is not in the list.
  for (Transform* t : gameObject().getComponentsInChildren<Transform>()) Childs.emplace_back(t);
  if (Camera* cam = Camera::main()) mainCamTransform = &cam->transform();
  if (!FPSPlayerComponent) {
    if (auto* p = world().findComponent<WorldPlayer>()) {
      FPSPlayerComponent = dynamic_cast<Component*>(p);
    }
  }
  if (FPSPlayerComponent) playerObj = &FPSPlayerComponent->gameObject();

  // 2. The hinges of a double door carry their leaves.
  Joint01 = transform().findDescendant("Joint01");
  Joint02 = transform().findDescendant("Joint02");
  // A leaf moves only when its own joint was found, so a door without these names passes through
  // unchanged.
  if (Transform* leaf = transform().findDescendant("Door_bottom01"); leaf && Joint01) {
    leaf->setParent(Joint01.get());
  }
  if (Transform* leaf = transform().findDescendant("Door_bottom02"); leaf && Joint02) {
    leaf->setParent(Joint02.get());
  }

  // 3-5.
  if (controls.openMethod == OpenStyle::AUTOMATIC) controls.autoClose = true;
  // onTriggerExit() compares against this tag to close the door. Neither message stops the setup,
  // and opening with the button doesn't use the tag.
  if (PlayerHeadTag.empty()) Log::error("You need to set a tag!");
  if (!world().findWithTag(PlayerHeadTag)) {
    const std::string& name = gameObject().name();
    Log::warning(name + ": You need to set your player's camera tag to '" + PlayerHeadTag +
                 "'. The '" + name + "' can't open/close if you don't set this tag");
  }

  // 6. The hint canvas.
  if (doorTexts.enabled) {
    if (!doorTexts.TextPrefab) {
      Log::warning(gameObject().name() +
                   ": Text prefab missing, if you want see the text, please, put the text "
                   "prefab in Text Prefab slot");
    } else if (GameObject* copy =
                   world().instantiate(*doorTexts.TextPrefab, Vec3(0.0f), Quat(1, 0, 0, 0))) {
      // Each door has its own copy, so showText() and hideText() can switch this canvas without
      // touching another door's.
      TextObj = copy->getComponentInChildren<Canvas>(true);
      theText = copy->getComponentInChildren<Text>(true);
    }
  }

  // 7. The lock.
  if (keySystem.enabled && keySystem.LockPrefab) {
    LockAnim = keySystem.LockPrefab->getComponent<Animation>();
  }

  // 8. The door's own 3D source.
  GameObject& fx = world().createObject("SoundFX");
  fx.transform().setParent(&transform(), false);
  auto& source = fx.addComponent<AudioSource>();
  // Otherwise the open clip assigned below could sound as soon as the source comes to life.
  source.playOnAwake = false;
  source.spatialBlend = 1.0f;
  source.setVolume(doorSounds.volume);
  source.clip = doorSounds.open;
  SoundFX = &source;
  // A caption tells a locked door's rattle and its unlocking from a door swinging.
  if (auto* caption = getComponent<CaptionSource>()) {
    caption->captionClip(doorSounds.closed, "doorLocked");
    caption->captionClip(doorSounds.unlock, "doorUnlocked");
  }

  // 9. A door left ajar stands still at that opening, and still counts as closed.
  doorAnimation = getComponent<Animation>();
  if (controls.OpenedAtStart > 0.0f && doorAnimation) {
    if (AnimationState* s = doorAnimation->state(AnimationNames.OpeningAnim)) {
      // OpenedAtStart is a fraction of the opening clip: 0.25 puts it a quarter of the way in, and
      // speed 0 holds it there. The play() call is still needed for the pose to take effect.
      s->setNormalizedTime(controls.OpenedAtStart);
      s->setSpeed(0.0f);
      doorAnimation->play(AnimationNames.OpeningAnim);
    }
  }

  // Kept for delayboxcoll(), which switches this box on and off around each key test.
  keyBox_ = getComponent<BoxCollider>();
  updateNavigation();
}

void DoorScript::update() {
  // The mesh may come after the door (built on first need).
  if (navBlocked_ < 0) updateNavigation();
  WorldPlayer* p = player();
  const bool touch = p && p->touchingDoor();
  // The hint goes only when touch and aim have both ended; either one alone keeps it alive.
  if (!touch && !inZone) {
    if (controls.openMethod == OpenStyle::BUTTON) hideText();
    return;
  }
  // A hint showing follows a switch of device or a new binding.
  if (doorTexts.enabled && theText && TextObj && TextObj->enabled() && !hint_.empty()) {
    std::string now = hintText();
    // Written only when it differs, so an unchanged hint doesn't cost a text update on each frame.
    if (now != theText->text) theText->text = std::move(now);
  }
  // The press counts only when the touch flag, this door's inZone and the player's own aim test
  // all agree.
  if (!usePressed(world()) || !touch || !inZone || !p->aimingAtObject()) return;
  // An open door closes whatever its lock says. OpenDoor() clears keySystem.enabled, so a locked
  // door that has been opened takes the plain opening branch afterwards.
  if (Opened) {
    CloseDoor();
  } else if (!keySystem.enabled) {
    OpenDoor();
  } else {
    // One key window at a time: initcoll stays set until delayboxcoll() has shut the boxes again.
    if (!initcoll) {
      initcoll = true;
      startSequence(delayboxcoll());
    }
    // The key test runs in a later physics step. With the right key in hand, the first press
    // therefore still rattles, that step then unlocks the door, and the next press opens it.
    if (keySystem.isUnlock) {
      OpenLockDoor();
    } else {
      PlayClosedFXs();
    }
  }
}

Sequence DoorScript::delayboxcoll() {
  if (BoxCollider* box = keyBox_.get()) box->setEnabled(true);
  heldBox_ = nullptr;
  if (WorldPlayer* p = player(); p && p->handAnchor() && p->handAnchor()->childCount() == 1) {
    // AmmoPickup::take() switches off the box of a carried item, so it has to come on as well or
    // the two could not meet. The reference is kept so that the box opened here is the one shut
    // after the wait. During a swap the hand has two children and neither is used.
    heldBox_ = p->handAnchor()->child(0)->gameObject().getComponent<BoxCollider>();
    if (heldBox_) heldBox_->setEnabled(true);
  }
  co_await wait(0.1f);
  if (BoxCollider* box = keyBox_.get()) box->setEnabled(false);
  if (BoxCollider* held = heldBox_.get()) held->setEnabled(false);
  initcoll = false;
}

// The window opens in the press frame, so the first physics step after it reports the key as
// entering, and the press is only latched until that step: the check runs on entry too.
void DoorScript::onTriggerEnter(Collider& other) { keyCheck(other); }
void DoorScript::onTriggerStay(Collider& other) { keyCheck(other); }

// Once isUnlock is set, further enter and stay calls return on the first line, so the unlocking
// sound is started once.
void DoorScript::keyCheck(Collider& other) {
  if (!other.gameObject().compareTag("Key") || keySystem.isUnlock) return;
  WorldPlayer* p = player();
  if (!usePressed(world()) || !p || !p->touchingDoor() || !keySystem.enabled) return;
  auto* key = other.gameObject().getComponent<AmmoPickup>();
  // The tag alone proves nothing, since take() puts it on whatever is carried, the soccer ball
  // included. The number decides: a door with 3 yields only to an item with 3.
  if (!key || key->keynumber != keynumber) {
    Log::info("Error");
    return;
  }
  keySystem.isUnlock = true;
  if (doorSounds.unlock && SoundFX) {
    // Played directly and not through playSound(), so doorSounds.enabled isn't consulted and the
    // pitch stays at its last value.
    SoundFX->clip = doorSounds.unlock;
    SoundFX->play();
  }
  Log::info("unlock");
  updateNavigation();
}

void DoorScript::onTriggerExit(Collider& other) {
  if (other.gameObject().tag() == PlayerHeadTag && Opened && controls.autoClose) CloseDoor();
}

void DoorScript::OpenLockDoor() {
  if (keySystem.LockPrefab) {
    if (LockAnim) LockAnim->play(kLockOpen);
    // Gives the lock's clip a second to play before the door moves. The delay applies even when
    // the lock object has no Animation.
    startSequence(delayOpen());
  } else {
    OpenDoor();
  }
}

Sequence DoorScript::delayOpen() {
  co_await wait(1.0f);
  OpenDoor();
}

// Doesn't look at the lock itself; callers decide that. Opening ends the lock by clearing
// keySystem.enabled.
void DoorScript::OpenDoor() {
  if (doorAnimation) {
    if (AnimationState* s = doorAnimation->state(AnimationNames.OpeningAnim)) {
      s->setSpeed(controls.openingSpeed);
      doorAnimation->play(AnimationNames.OpeningAnim);
    }
  }
  if (doorSounds.open) playSound(doorSounds.open);
  // Set as the swing begins, not when it ends, so a press in mid-swing already turns the door
  // back.
  Opened = true;
  if (locker && lockerobj) lockerobj->setActive(true);
  if (controls.openMethod == OpenStyle::BUTTON) hideText();
  keySystem.enabled = false;
  updateNavigation();
}

// Runs the opening clip backwards, as there is no separate closing clip. With closeStartFrom at
// 0.6, a door caught at 0.5 turns back from there, one at rest with its time rewound to 0 starts
// from 0.6, and one caught at 0.8 is first kept and then set to 0.6 by the second test.
void DoorScript::CloseDoor() {
  if (doorAnimation) {
    if (AnimationState* s = doorAnimation->state(AnimationNames.OpeningAnim)) {
      const float t = s->normalizedTime();
      s->setSpeed(-controls.closingSpeed);
      // A door still swinging turns back where it is; one at rest (a finished state has
      // rewound) starts from the closing point.
      if (!(t > 0.0f && t < 0.98f)) s->setNormalizedTime(controls.closeStartFrom);
      doorAnimation->play(AnimationNames.OpeningAnim);
      if (s->normalizedTime() > controls.closeStartFrom) {
        s->setSpeed(-controls.closingSpeed);
        s->setNormalizedTime(controls.closeStartFrom);
        doorAnimation->play(AnimationNames.OpeningAnim);
      }
    }
  }
  if (doorSounds.close) playSound(doorSounds.close);
  Opened = false;
  if (locker && lockerobj) lockerobj->setActive(false);
  if (controls.openMethod == OpenStyle::BUTTON && !controls.autoClose) hideText();
  updateNavigation();
}

void DoorScript::PlayClosedFXs() {
  // Without a closed clip the rattle animation is skipped too. AmmoPickup::hide() also uses this
  // method, for the sound of a locker shutting behind the player.
  if (!doorSounds.closed) return;
  if (SoundFX) {
    SoundFX->clip = doorSounds.closed;
    SoundFX->play();
  }
  if (doorAnimation) {
    if (AnimationState* s = doorAnimation->state(AnimationNames.LockedAnim)) {
      s->setSpeed(1.0f);
      // Rewound so that each press starts the rattle from its beginning, even while the last one
      // is still playing.
      s->setNormalizedTime(0.0f);
      doorAnimation->play(AnimationNames.LockedAnim);
    }
  }
}

// Only the sound: Opened and the animation stay as they are. AmmoPickup calls it when the player
// leaves a locker.
void DoorScript::PlayOpenFXs() {
  if (!SoundFX) return;
  SoundFX->clip = doorSounds.open;
  SoundFX->play();
}

void DoorScript::CloseSound() {
  if (!doorAnimation || !doorSounds.close) return;
  AnimationState* s = doorAnimation->state(AnimationNames.OpeningAnim);
  // The same clip serves both directions, so the sign of its speed tells them apart: negative
  // means the door is closing.
  if (s && s->speed() < 0.0f) playSound(doorSounds.close);
}

void DoorScript::playSound(const std::shared_ptr<AudioClip>& clip) {
  if (!doorSounds.enabled || !SoundFX) return;
  // Varies the pitch around 1 so repeated swings don't sound alike: a pitchRandom of 0.2 gives 0.8
  // to 1.2.
  SoundFX->setPitch(world().random().range(1.0f - doorSounds.pitchRandom,
                                           1.0f + doorSounds.pitchRandom));
  SoundFX->clip = clip;
  SoundFX->play();
}

void DoorScript::delayzonedoor() {
  // Each aim restarts the wait, so the flag falls 0.1 s after the last one.
  if (zoneWait_.running()) stopSequence(zoneWait_);
  zoneWait_ = startSequence(delayinzone());
}

Sequence DoorScript::delayinzone() {
  co_await wait(0.1f);
  inZone = false;
}

// Takes the lock off without moving the door; opening it still needs a press or a call to
// OpenDoor().
void DoorScript::Unlock() {
  keySystem.isUnlock = true;
  updateNavigation();
}

void DoorScript::OpenText() { showText(doorTexts.openingText); }

void DoorScript::ShowHint() {
  // An open door that closes by itself matches neither branch, and the hint stays as it was.
  if (!Opened) {
    showText(lockedForPlayer() ? doorTexts.lockText : doorTexts.openingText);
  } else if (!controls.autoClose) {
    showText(doorTexts.closingText);
  }
}

void DoorScript::showText(const std::string& text) {
  if (!doorTexts.enabled) return;
  // Stored with its placeholder intact, so update() can fill in the button again when the device
  // or binding changes.
  hint_ = text;
  if (TextObj) TextObj->setEnabled(false);
  if (theText) theText->text = hintText();
  if (TextObj) TextObj->setEnabled(true);
}

// Turns "Press [BUTTON]" into "Press 'E'" when Use is bound to E. Doors with another open method
// show the text as written.
std::string DoorScript::hintText() const {
  std::string shown = hint_;
  if (controls.openMethod != OpenStyle::BUTTON) return shown;
  constexpr std::string_view placeholder = "[BUTTON]";
  if (shown.find(placeholder) == std::string::npos) return shown;
  // The door opens on "Use": its binding on the device in hand; openButton where no
  // bindings exist.
  std::string button = actionPrompt(world(), "Use");
  if (button.empty()) button = controls.openButton;
  const std::string name = "'" + button + "'";
  // The search resumes behind the inserted name, so a button name that itself held the placeholder
  // could not make this loop forever.
  for (size_t at = shown.find(placeholder); at != std::string::npos;
       at = shown.find(placeholder, at + name.size())) {
    shown.replace(at, placeholder.size(), name);
  }
  return shown;
}

void DoorScript::hideText() {
  if (!doorTexts.enabled) return;
  if (doorTexts.TextPrefab) {
    if (TextObj) TextObj->setEnabled(false);
  } else {
    // With no prefab there is no canvas to hide, so the texts are switched off altogether and
    // later calls return early.
    doorTexts.enabled = false;
  }
}

const std::shared_ptr<Texture>& DoorScript::aimReticle() const {
  return lockedForPlayer() ? ammoPickupReticle2 : ammoPickupReticle;
}

// Empty when the door isn't locked for the player, so the missing key is named only where it
// matters.
std::string DoorScript::aimLabel() const { return lockedForPlayer() ? textaim : std::string(); }

void DoorScript::updateNavigation() {
  NavigationSystem* nav = world().findSystem<NavigationSystem>();
  NavMesh* mesh = nav ? nav->mesh() : nullptr;
  // Leaves navBlocked_ as it is, so update() tries again on later frames until there is a mesh.
  if (!mesh) return;
  // A closed door that isn't locked for the player stays passable in the mesh; only a closed and
  // locked one blocks it.
  const bool blocked = !Opened && lockedForPlayer();
  if (navBlocked_ == int(blocked)) return;
  for (NavMeshGeometry* g : gameObject().getComponentsInChildren<NavMeshGeometry>(true)) {
    if (g->kind != NavGeometryKind::Doorway) continue;
    const Transform& t = g->transform();
    const Vec3 centre = t.transformPoint(g->center);
    // The absolute value keeps the half extents positive under a mirrored, negative scale.
    const Vec3 half = glm::abs(g->size * t.lossyScale()) * 0.5f;
    const glm::mat3 turn = glm::mat3_cast(t.rotation());
    Vec3 reach{0.0f};
    // Builds the upright box that encloses the turned one, since the volume is given only by its
    // two corners. Half extents of 1 and 0.1, turned 45 degrees about the vertical, reach 0.707 *
    // 1 + 0.707 * 0.1, about 0.78, along both x and z.
    for (int axis = 0; axis < 3; ++axis) reach += glm::abs(turn[axis]) * half[axis];
    mesh->setBlocked(NavVolume{centre - reach, centre + reach}, blocked);
  }
  // Stored even when no doorway was found, which ends the retries in update().
  navBlocked_ = int(blocked);
}

}  // namespace ah
