/*
 * Runs the first-person player: health, hunger and thirst, slow motion, zoom and guard, crosshair,
 * use ray, hiding and pausing. start caches the parts found on the player, the camera rig and the
 * weapon object and creates the overlay displays. update works through numbered steps whose order
 * counts: zoom is settled before the crosshair reads it, and the door ray is cast before the use
 * step takes its collider. Hits come in through ApplyDamage, which sends Die when the health runs
 * out. lateUpdate then moves the crosshair to where the weapon points.
 */
#include "game/player/FPSPlayer.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/OverlayImage.h"
#include "engine/ui/OverlayText.h"
#include "engine/ui/Text.h"
#include "game/player/PlayerForNpcs.h"
#include "game/opponents/CharacterDamage.h"
#include "game/opponents/LocationDamage.h"
#include "game/world/Ammo2pickup.h"
#include "game/world/AmmoPickup.h"
#include "game/world/DoorScript.h"
#include "game/player/VitalLabel.h"
#include "kits/fps/AimingController.h"
#include "kits/fps/CameraController.h"
#include "kits/fps/DamageVolume.h"
#include "kits/fps/FadingLevelLoader.h"
#include "kits/fps/InputController.h"
#include "kits/fps/KitMenu.h"
#include "kits/fps/MouseLook.h"
#include "kits/fps/NpcController.h"
#include "kits/fps/NpcRegistry.h"
#include "kits/fps/NpcWaypointGroup.h"
#include "kits/fps/Pickups.h"
#include "kits/fps/Walker.h"
#include "kits/fps/Weapon.h"
#include "kits/fps/WeaponEffects.h"
#include "kits/fps/WeaponInventory.h"
#include "kits/fps/WeaponPivot.h"

namespace ah {

AH_REFLECT(FPSPlayer) {
  t.field(AH_FIELD(IronsightsComponent));
  t.field(AH_FIELD(InputComponent));
  t.field(AH_FIELD(FPSWalkerComponent));
  t.field(AH_FIELD(WorldRecenterComponent));
  t.field(AH_FIELD(MouseLookComponent));
  t.field(AH_FIELD(CameraControlComponent));
  t.field(AH_FIELD(weaponObj));
  t.field(AH_FIELD(WeaponEffectsComponent));
  t.field(AH_FIELD(PlayerWeaponsComponent));
  t.field(AH_FIELD(MainMenuComponent));
  t.field(AH_FIELD(NPCMgrObj));
  t.field(AH_FIELD(NPCRegistryComponent));
  t.field(AH_FIELD(mainCamTransform));
  t.field(AH_FIELD(aSources));
  t.field(AH_FIELD(otherfx));
  t.field(AH_FIELD(hitmarkfx));
  t.field(AH_FIELD(otherfx2));
  t.field(AH_FIELD(pausemenutemp));
  t.field(AH_FIELD(pausemenu));
  t.field(AH_FIELD(WeaponBehaviorComponent));
  t.field(AH_FIELD(WeaponPivotComponent));
  t.field(AH_FIELD(AIComponent));
  t.field(AH_FIELD(levelLoadFadeObj));
  t.field(AH_FIELD(healthGuiObj));
  t.field(AH_FIELD(healthGuiObjInstance));
  t.field(AH_FIELD(HealthText));
  t.field(AH_FIELD(HealthText2));
  t.field(AH_FIELD(healthGuiText));
  t.field(AH_FIELD(hungerGuiObj));
  t.field(AH_FIELD(hungerGuiObjInstance));
  t.field(AH_FIELD(HungerText));
  t.field(AH_FIELD(HungerText2));
  t.field(AH_FIELD(HungerGUIText));
  t.field(AH_FIELD(thirstGuiObj));
  t.field(AH_FIELD(thirstGuiObjInstance));
  t.field(AH_FIELD(ThirstText));
  t.field(AH_FIELD(ThirstText2));
  t.field(AH_FIELD(ThirstGUIText));
  t.field(AH_FIELD(helpGuiObj));
  t.field(AH_FIELD(helpGuiObjInstance));
  t.field(AH_FIELD(CrosshairGuiObj));
  t.field(AH_FIELD(CrosshairGuiObjInstance));
  t.field(AH_FIELD(CrosshairGuiObjInstance2));
  t.field(AH_FIELD(CrosshairGuiTexture));
  t.field(AH_FIELD(CrosshairGuiTexture2));
  t.field(AH_FIELD(hitmarkerGuiObj));
  t.field(AH_FIELD(hitmarkerGuiObjInstance));
  t.field(AH_FIELD(hitmarkerGuiTexture));
  t.field(AH_FIELD(lifebar));
  t.field(AH_FIELD(lose));
  t.field(AH_FIELD(textinit));
  t.field(AH_FIELD(Soldier));
  t.field(AH_FIELD(textaimobj));
  t.field(AH_FIELD(GoldText));
  t.field(AH_FIELD(hitPoints));
  t.field(AH_FIELD(maximumHitPoints));
  t.field(AH_FIELD(showHealth));
  t.field(AH_FIELD(showHpUnderZero));
  t.field(AH_FIELD(invulnerable));
  t.field(AH_FIELD(regenerateHealth));
  t.field(AH_FIELD(maxRegenHealth));
  t.field(AH_FIELD(healthRegenDelay));
  t.field(AH_FIELD(healthRegenRate));
  t.field(AH_FIELD(timeLastDamaged));
  t.field(AH_FIELD(lowlife));
  t.field(AH_FIELD(usePlayerHunger));
  t.field(AH_FIELD(maxHungerPoints));
  t.field(AH_FIELD(hungerPoints));
  t.field(AH_FIELD(hungerInterval));
  t.field(AH_FIELD(lastHungerTime));
  t.field(AH_FIELD(starveInterval));
  t.field(AH_FIELD(starveDmgAmt));
  t.field(AH_FIELD(lastStarveTime));
  t.field(AH_FIELD(usePlayerThirst));
  t.field(AH_FIELD(maxThirstPoints));
  t.field(AH_FIELD(thirstPoints));
  t.field(AH_FIELD(thirstInterval));
  t.field(AH_FIELD(lastThirstTime));
  t.field(AH_FIELD(thirstDmgInterval));
  t.field(AH_FIELD(thirstDmgAmt));
  t.field(AH_FIELD(lastThirstDmgTime));
  t.field(AH_FIELD(allowBulletTime));
  t.field(AH_FIELD(bulletTimeActive));
  t.field(AH_FIELD(bulletTimeSpeed));
  t.field(AH_FIELD(sloMoMoveSpeed));
  t.field(AH_FIELD(bullettimefxstate));
  t.field(AH_FIELD(initialFixedTime));
  t.field(AH_FIELD(enterBulletTimeFx));
  t.field(AH_FIELD(exitBulletTimeFx));
  t.field(AH_FIELD(painLittle));
  t.field(AH_FIELD(painBig));
  t.field(AH_FIELD(painDrown));
  t.field(AH_FIELD(gasp));
  t.field(AH_FIELD(die));
  t.field(AH_FIELD(dieDrown));
  t.field(AH_FIELD(hitMarker));
  t.field(AH_FIELD(gotHitTimer));
  t.field(AH_FIELD(painScreenKickAmt));
  t.field(AH_FIELD(blockParticles));
  t.field(AH_FIELD(blockParticlesPos));
  t.field(AH_FIELD(hitTime));
  t.field(AH_FIELD(hitMarkerState));
  t.field(AH_FIELD(hitmarkerReticle));
  t.field(AH_FIELD(hitmarkerColor));
  t.field(AH_FIELD(crosshairEnabled));
  t.field(AH_FIELD(crosshairVisibleState));
  t.field(AH_FIELD(crosshairTextureState));
  t.field(AH_FIELD(useSwapReticle));
  t.field(AH_FIELD(aimingReticle));
  t.field(AH_FIELD(aimingReticle2));
  t.field(AH_FIELD(pickupReticle));
  t.field(AH_FIELD(swapReticle));
  t.field(AH_FIELD(noPickupReticle));
  t.field(AH_FIELD(move));
  t.field(AH_FIELD(stop));
  t.field(AH_FIELD(pickupTex));
  t.field(AH_FIELD(pickupReticleColor));
  t.field(AH_FIELD(reticleColor));
  t.field(AH_FIELD(crosshairSize));
  t.field(AH_FIELD(crossRect));
  t.field(AH_FIELD(oldWidth));
  t.field(AH_FIELD(rayMask));
  t.field(AH_FIELD(reachDistance));
  t.field(AH_FIELD(camCrosshairPos));
  t.field(AH_FIELD(crosshairPos));
  t.field(AH_FIELD(raycastCrosshair));
  t.field(AH_FIELD(dzAiming));
  t.field(AH_FIELD(usePressTime));
  t.field(AH_FIELD(useReleaseTime));
  t.field(AH_FIELD(useState));
  t.field(AH_FIELD(pressButtonUpState));
  t.field(AH_FIELD(objToPickup));
  t.field(AH_FIELD(pickUpBtnState));
  t.field(AH_FIELD(zoomed));
  t.field(AH_FIELD(zoomBtnState));
  t.field(AH_FIELD(zoomStopTime));
  t.field(AH_FIELD(zoomStart));
  t.field(AH_FIELD(zoomStartState));
  t.field(AH_FIELD(zoomEnd));
  t.field(AH_FIELD(zoomEndState));
  t.field(AH_FIELD(zoomDelay));
  t.field(AH_FIELD(blockState));
  t.field(AH_FIELD(blockAngle));
  t.field(AH_FIELD(canBackstab));
  t.field(AH_FIELD(moveCommandedTime));
  t.field(AH_FIELD(menuDisplayed));
  t.field(AH_FIELD(paused));
  t.field(AH_FIELD(restarting));
  t.field(AH_FIELD(menuTime));
  t.field(AH_FIELD(pauseTime));
  t.field(AH_FIELD(hidden));
  t.field(AH_FIELD(nullobj));
  t.field(AH_FIELD(posdropobj));
  t.field(AH_FIELD(buttonhidden));
  t.field(AH_FIELD(walkbutton));
  t.field(AH_FIELD(buttondrop));
  t.field(AH_FIELD(buttoncrouch));
  t.field(AH_FIELD(touchdoor));
  t.field(AH_FIELD(aimingobj));
  t.field(AH_FIELD(touchkey));
  t.field(AH_FIELD(target));
  t.field(AH_FIELD(screwdriver));
  t.field(AH_FIELD(masked));
  t.field(AH_FIELD(screw1tap1));
  t.field(AH_FIELD(havesoccerball));
  t.field(AH_FIELD(outschool));
  t.field(AH_FIELD(ventilation));
  t.field(AH_FIELD(finaltext));
  t.field(AH_FIELD(weaponCameraObj));
  t.field(AH_FIELD(reset1vorrick));
  t.field(AH_FIELD(reset2vorrick));
  t.field(AH_FIELD(resetpos1));
  t.field(AH_FIELD(resetpos2));
  t.field(AH_FIELD(waypointGroup1));
  t.field(AH_FIELD(waypointGroup2));
  t.field(AH_FIELD(skin));
  t.field(AH_FIELD(removeSpawnRoot));
  t.field(AH_FIELD(showHelpText));
  t.field(AH_FIELD(children));
  t.field(AH_FIELD(ammoGuiObj));
  t.field(AH_FIELD(lowlifeobj));
  t.field(AH_FIELD(planeobj));
  t.field(AH_FIELD(Score));
  t.field(AH_FIELD(showAmmo));
  t.field(AH_FIELD(crosshairWidth));
  t.field(AH_FIELD(PainColor));
  t.field(AH_FIELD(painTexture));
  t.field(AH_FIELD(backstabBtTime));
  t.field(AH_FIELD(backstabBtState));
  t.field(AH_FIELD(jumpfx));
  t.field(AH_FIELD(catchBreath));
  t.field(AH_FIELD(opendoorfx));
  t.field(AH_FIELD(closedoorfx));
  t.field(AH_FIELD(closeDdoorfx));
  t.field(AH_FIELD(unlockDdoorfx));
  t.method("UpdateHunger", &FPSPlayer::UpdateHunger);
  t.method("UpdateThirst", &FPSPlayer::UpdateThirst);
  // This name has to match the string that ApplyDamage and vitalsTick hand to sendMessage.
  t.method("Die", &FPSPlayer::Die);
  t.method("UpdateHitTime", &FPSPlayer::UpdateHitTime);
  t.method("UpdateHitmarker", &FPSPlayer::UpdateHitmarker);
  t.method("UpdateReticle", &FPSPlayer::UpdateReticle);
  t.method("RestartMap", &FPSPlayer::RestartMap);
  t.method("Destroysound", &FPSPlayer::Destroysound);
}

namespace {

// Health label tints.
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kYellow{1, 0.9216f, 0.0157f, 1};

// Layers with a meaning for the player.
constexpr int kLayerDefault = 0;
constexpr int kLayerIgnoreRay = 2;
constexpr int kLayerPlayer = 8;
// A hit on this layer or on the default one can be a destination for the followers in useStep.
constexpr int kLayerFollowGround = 10;
// useStep looks for a character only behind colliders on this layer, so a body part on another
// layer is not recognised as an NPC there.
constexpr int kLayerNpcBody = 13;

float now() { return static_cast<float>(Time::time()); }

// The overlay images are given a texture by its asset name, not as an object. A null picture
// yields an empty name.
std::string nameOf(const std::shared_ptr<Texture>& tex) { return tex ? tex->assetName() : ""; }

// Either argument may be empty and then nothing sounds. Callers lean on this and mostly pass their
// clips without a test of their own.
void play(const Ref<AudioSource>& source, const std::shared_ptr<AudioClip>& clip) {
  if (source && clip) source->playOneShot(clip, 1.0f);
}

// Every label of a display and its children, own first.
std::vector<Ref<VitalLabel>> labelsOf(GameObject& display) {
  std::vector<Ref<VitalLabel>> out;
  for (VitalLabel* l : display.getComponentsInChildren<VitalLabel>(true)) out.emplace_back(l);
  return out;
}

// Writes the value to the display's own label and to the second entry of the list. Entry 0 is
// skipped because it is the own label again, and entries from 2 on are left as they are.
void showValue(const Ref<VitalLabel>& label, const std::vector<Ref<VitalLabel>>& all,
               float value) {
  if (label) label->setShownValue(value);
  if (all.size() > 1 && all[1]) all[1]->setShownValue(value);
}

}  // namespace

// The limits are inclusive and tested from the lowest up: 25 gives red, 26 and 40 give yellow, 41
// keeps the label's own colour.
Color FPSPlayer::healthTint(float health, Color own) {
  if (health <= 25) return kRed;
  if (health <= 40) return kYellow;
  return own;
}

// Runs the opposite way to healthTint, because these points get worse as they rise: 65 keeps the
// own colour, 66 to 85 give yellow and 86 gives red.
Color FPSPlayer::needTint(float points, Color own) {
  if (points <= 65) return own;
  if (points <= 85) return kYellow;
  return kRed;
}

// ---------------------------------------------------------------------------------------------
// Before the first frame

void FPSPlayer::awake() {
  // The characters' rules read the player through this; a scene need not add it.
  if (!getComponent<PlayerForNpcs>()) gameObject().addComponent<PlayerForNpcs>();
}

// The order of the steps matters. The camera leads to the weapon object, the weapon object leads
// to the inventory and the effects, and the displays must exist before their images and labels can
// be cached.
void FPSPlayer::start() {
  GameObject& self = gameObject();
  // 1. The spawn root only placed the player; it goes, its children stay.
  if (removeSpawnRoot) {
    if (Transform* root = transform().parent()) {
      // The children are detached first so that the player, who is one of them, no longer hangs
      // under the object that is about to be destroyed.
      root->detachChildren();
      world().destroy(root->gameObject());
    }
  }
  // 2.
  if (prefs().getInt("Soldier") == 1 && Soldier) Soldier->setActive(true);
  // 3.
  pausemenutemp = Ref<GameObject>(world().find("MenuPause"));
  // When the scene has no object of that name, pausemenu keeps whatever it was set to before.
  if (pausemenutemp) pausemenu = pausemenutemp;
  // 4.
  lowlife = false;
  IronsightsComponent = Ref<AimingController>(self.getComponent<AimingController>());
  InputComponent = Ref<InputController>(self.getComponent<InputController>());
  FPSWalkerComponent = Ref<Walker>(self.getComponent<Walker>());
  WorldRecenterComponent = Ref<WorldRecenter>(self.getComponent<WorldRecenter>());
  if (Camera* cam = Camera::main()) {
    mainCamTransform = Ref<Transform>(&cam->transform());
    CameraControlComponent =
        Ref<CameraController>(cam->gameObject().getComponent<CameraController>());
    // Mouse look and the kit menu are looked up on the camera's parent and not on the camera
    // itself. A camera without a parent leaves both references as they were.
    if (Transform* rig = cam->transform().parent()) {
      MouseLookComponent = Ref<MouseLook>(rig->gameObject().getComponent<MouseLook>());
      MainMenuComponent = Ref<KitMenu>(rig->gameObject().getComponent<KitMenu>());
    }
  }
  // Without a camera controller the weapon object already in the field is used, so the inventory
  // can still be found through it.
  if (CameraControlComponent) weaponObj = CameraControlComponent->weaponObj;
  if (weaponObj) {
    PlayerWeaponsComponent =
        Ref<WeaponInventory>(weaponObj->getComponentInChildren<WeaponInventory>(true));
    WeaponEffectsComponent = Ref<WeaponEffects>(weaponObj->getComponent<WeaponEffects>());
  }
  NPCMgrObj = Ref<GameObject>(world().find("NPC Manager"));
  if (NPCMgrObj) NPCRegistryComponent = Ref<NpcRegistry>(NPCMgrObj->getComponent<NpcRegistry>());
  menuDisplayed = false;
  // 5. Player sounds are heard as they are, not placed in the world.
  aSources.clear();
  // The sources are told apart only by their place in this list: the first becomes otherfx, the
  // second hitmarkfx, the third otherfx2. Adding or reordering sources on the player changes which
  // sounds share one.
  for (AudioSource* s : self.getComponents<AudioSource>()) aSources.emplace_back(s);
  if (aSources.size() > 0) otherfx = aSources[0];
  if (aSources.size() > 1) hitmarkfx = aSources[1];
  if (aSources.size() > 2) otherfx2 = aSources[2];
  for (const Ref<AudioSource>& s : {otherfx, otherfx2, hitmarkfx}) {
    if (s) s->spatialBlend = 0;
  }
  // 6.
  Time::setTimeScale(1);
  // bulletTimeTick works out the physics step from this stored value and not from the current one,
  // so scaling it every frame does not add up.
  initialFixedTime = Time::fixedDeltaTime();
  usePressTime = 0;
  // The tap test in useStep wants a release that is not earlier than the press. With -8 against 0
  // it fails, so no tap is seen before the button has really been used.
  useReleaseTime = -8;
  // 7. The player and what it carries never push against NPC bodies, doors' helpers or the
  // follow-move ground.
  Physics::ignoreLayerCollision(11, 12);
  Physics::ignoreLayerCollision(12, 12);
  // These settings belong to pairs of layers and not to this one player, so they hold for
  // everything placed on those layers.
  Physics::ignoreLayerCollision(kLayerPlayer, kLayerIgnoreRay);
  Physics::ignoreLayerCollision(kLayerPlayer, kLayerNpcBody);
  Physics::ignoreLayerCollision(kLayerPlayer, 12);
  Physics::ignoreLayerCollision(kLayerPlayer, 11);
  Physics::ignoreLayerCollision(kLayerPlayer, kLayerFollowGround);
  // 8.
  spawnFade(true, 3.5f);
  // 9.
  healthGuiObjInstance = Ref<GameObject>(spawnDisplay(healthGuiObj, Vec3(0)));
  if (showHelpText) helpGuiObjInstance = Ref<GameObject>(spawnDisplay(helpGuiObj, Vec3(0)));
  // 10.
  const Vec3 centre(0.5f, 0.5f, 0);
  // Both crosshairs come from the same template. The first gets aimingReticle and is moved by
  // lateUpdate; the second gets aimingReticle2 and stays at the centre, where it is created.
  CrosshairGuiObjInstance = Ref<GameObject>(spawnDisplay(CrosshairGuiObj, centre));
  CrosshairGuiObjInstance2 = Ref<GameObject>(spawnDisplay(CrosshairGuiObj, centre));
  hitmarkerGuiObjInstance = Ref<GameObject>(spawnDisplay(hitmarkerGuiObj, centre));
  if (CrosshairGuiObjInstance) {
    CrosshairGuiTexture = Ref<OverlayImage>(CrosshairGuiObjInstance->getComponent<OverlayImage>());
  }
  if (CrosshairGuiObjInstance2) {
    CrosshairGuiTexture2 =
        Ref<OverlayImage>(CrosshairGuiObjInstance2->getComponent<OverlayImage>());
  }
  if (hitmarkerGuiObjInstance) {
    hitmarkerGuiTexture = Ref<OverlayImage>(hitmarkerGuiObjInstance->getComponent<OverlayImage>());
  }
  if (CrosshairGuiTexture) CrosshairGuiTexture->texture = nameOf(aimingReticle);
  if (CrosshairGuiTexture2) CrosshairGuiTexture2->texture = nameOf(aimingReticle2);
  if (hitmarkerGuiTexture) {
    hitmarkerGuiTexture->texture = nameOf(hitmarkerReticle);
    hitmarkerGuiTexture->setEnabled(false);
  }
  // 11.
  pickupReticleColor.a = 0.5f;
  if (crosshairEnabled) {
    reticleColor.a = 0.25f;
    if (hitmarkerGuiTexture) hitmarkerGuiTexture->color = hitmarkerColor;
  } else {
    reticleColor.a = 0;
    if (CrosshairGuiTexture) CrosshairGuiTexture->color = reticleColor;
    if (hitmarkerGuiTexture) hitmarkerGuiTexture->color = reticleColor;
  }
  // 12.
  if (healthGuiObjInstance) {
    HealthText = Ref<VitalLabel>(healthGuiObjInstance->getComponent<VitalLabel>());
    HealthText2 = labelsOf(*healthGuiObjInstance);
    showValue(HealthText, HealthText2, hitPoints);
    healthGuiText = Ref<OverlayText>(healthGuiObjInstance->getComponent<OverlayText>());
    // With showHealth off the display is still made and its labels are cached, so the later
    // refreshes have something to write to; the object is merely inactive.
    if (!showHealth) healthGuiObjInstance->setActive(false);
  }
  // 13. The kit menu may switch these on later; setHungerThirst makes the displays then.
  if (usePlayerHunger) makeHungerDisplay();
  if (usePlayerThirst) makeThirstDisplay();
  // 14. The intro shows at the first level start of each run of the app.
  if (prefs().getInt("textinit") == 0) {
    prefs().setInt("textinit", 1);
    if (textinit) textinit->setActive(true);
  }
}

// Does nothing when the display is already there, so start and repeated calls of setHungerThirst
// never stack two of them. If the template is empty the instance stays empty and the next call
// tries again.
void FPSPlayer::makeHungerDisplay() {
  if (hungerGuiObjInstance) return;
  hungerGuiObjInstance = Ref<GameObject>(spawnDisplay(hungerGuiObj, Vec3(0)));
  if (!hungerGuiObjInstance) return;
  HungerText = Ref<VitalLabel>(hungerGuiObjInstance->getComponent<VitalLabel>());
  HungerText2 = labelsOf(*hungerGuiObjInstance);
  showValue(HungerText, HungerText2, hungerPoints);
  HungerGUIText = Ref<OverlayText>(hungerGuiObjInstance->getComponent<OverlayText>());
}

// Follows makeHungerDisplay step for step on the thirst fields, so a change to one normally has to
// be made in the other as well.
void FPSPlayer::makeThirstDisplay() {
  if (thirstGuiObjInstance) return;
  thirstGuiObjInstance = Ref<GameObject>(spawnDisplay(thirstGuiObj, Vec3(0)));
  if (!thirstGuiObjInstance) return;
  ThirstText = Ref<VitalLabel>(thirstGuiObjInstance->getComponent<VitalLabel>());
  ThirstText2 = labelsOf(*thirstGuiObjInstance);
  showValue(ThirstText, ThirstText2, thirstPoints);
  ThirstGUIText = Ref<OverlayText>(thirstGuiObjInstance->getComponent<OverlayText>());
}

// Switching off clears the two flags and nothing else. vitalsTick hides the displays on its next
// pass, and the points keep their values until the needs are switched on again.
void FPSPlayer::setHungerThirst(bool on) {
  usePlayerHunger = on;
  usePlayerThirst = on;
  if (on) {
    makeHungerDisplay();
    makeThirstDisplay();
  }
}

// The copy is switched on explicitly because a template may be kept inactive. Null comes back for
// an empty template or a failed copy, so every caller has to test the result. Centred displays use
// 0.5, 0.5, as overlay positions are shares of the screen.
GameObject* FPSPlayer::spawnDisplay(const Ref<GameObject>& templ, Vec3 position) {
  if (!templ) return nullptr;
  GameObject* copy = world().instantiate(*templ, position, transform().rotation());
  if (copy && !copy->activeSelf()) copy->setActive(true);
  return copy;
}

// An object without a FadingLevelLoader is still created but fades nothing. Mind the order of the
// arguments: fadeIn comes first here and last in the call of Fade.
void FPSPlayer::spawnFade(bool fadeIn, float seconds) {
  if (!levelLoadFadeObj) return;
  GameObject* copy = world().instantiate(*levelLoadFadeObj);
  if (!copy) return;
  if (!copy->activeSelf()) copy->setActive(true);
  if (auto* fader = copy->getComponent<FadingLevelLoader>()) {
    fader->Fade(Color::black(), seconds, fadeIn);
  }
}

// ---------------------------------------------------------------------------------------------
// Vitals

void FPSPlayer::refreshHealthLabels() {
  showValue(HealthText, HealthText2, hitPoints);
  if (healthGuiText) {
    // The tint is worked out from the label's stored textColor and not from the colour now on
    // screen, so a label that has turned red can return to its own colour after healing.
    const Color own = HealthText ? HealthText->textColor : healthGuiText->color;
    healthGuiText->color = healthTint(hitPoints, own);
  }
}

void FPSPlayer::refreshHungerLabels() {
  showValue(HungerText, HungerText2, hungerPoints);
  if (HungerGUIText) {
    // As with health, the stored textColor is the base, so the label loses its yellow or red again
    // once the player has eaten.
    const Color own = HungerText ? HungerText->textColor : HungerGUIText->color;
    HungerGUIText->color = needTint(hungerPoints, own);
  }
}

void FPSPlayer::refreshThirstLabels() {
  showValue(ThirstText, ThirstText2, thirstPoints);
  if (ThirstGUIText) {
    const Color own = ThirstText ? ThirstText->textColor : ThirstGUIText->color;
    ThirstGUIText->color = needTint(thirstPoints, own);
  }
}

// Adds a signed amount, and a player below 1 point cannot be brought back. The upper limit is
// tested first: 95 plus 10 with a maximum of 100 gives 100. A negative amount goes through
// ApplyDamage, unless isHungryThirsty is set; then it is taken off directly, without pain sound,
// camera kick or death message, and the caller has to look for death itself.
void FPSPlayer::HealPlayer(float healAmt, bool isHungryThirsty) {
  if (hitPoints < 1) return;
  if (hitPoints + healAmt > maximumHitPoints) {
    hitPoints = maximumHitPoints;
  } else if (healAmt < 0 && !isHungryThirsty) {
    // A hurt from outside hunger and thirst brings the pain and the death check.
    ApplyDamage(-healAmt, nullptr, false);
  } else {
    hitPoints += healAmt;
  }
  refreshHealthLabels();
}

void FPSPlayer::UpdateHunger(float hungerAmt) {
  if (hitPoints < 1) return;
  // The clamp lands exactly on maxHungerPoints, and the equality test in vitalsTick depends on
  // that. With a maximum of 100, 98 plus 5 gives 100, and a meal of -30 at 10 points gives 0.
  hungerPoints = std::max(0.0f, std::min(maxHungerPoints, hungerPoints + hungerAmt));
  refreshHungerLabels();
  // The timer restarts with every change, including a meal, so a full hungerInterval passes before
  // the next point is added.
  lastHungerTime = now();
}

void FPSPlayer::UpdateThirst(float thirstAmt) {
  if (hitPoints < 1) return;
  // Thirst needs the same exact stop at its maximum, since vitalsTick compares it for equality
  // too.
  thirstPoints = std::max(0.0f, std::min(maxThirstPoints, thirstPoints + thirstAmt));
  refreshThirstLabels();
  lastThirstTime = now();
}

void FPSPlayer::vitalsTick() {
  const float t = now();
  if (regenerateHealth) {
    // Healing starts once healthRegenDelay has passed without damage. Multiplying by the frame
    // time makes healthRegenRate an amount per second, whatever the frame rate.
    if (hitPoints < maxRegenHealth && t > timeLastDamaged + healthRegenDelay) {
      HealPlayer(healthRegenRate * Time::deltaTime(), false);
    }
    // ApplyDamage sets lowlife at 25 points or less and this clears it above 75. The wide gap
    // keeps the flag from flickering while the health moves around one limit.
    if (lowlife && hitPoints > 75) lowlife = false;
  }

  if (usePlayerHunger) {
    if (hungerGuiObjInstance && !hungerGuiObjInstance->activeSelf()) {
      hungerGuiObjInstance->setActive(true);
    }
    if (t > lastHungerTime + hungerInterval) UpdateHunger(1);
    // At full hunger the player loses health once per starveInterval. HealPlayer adds the amount
    // it is given, so a loss has to be configured as a negative starveDmgAmt.
    if (hungerPoints == maxHungerPoints && t > lastStarveTime + starveInterval && hitPoints > 0) {
      HealPlayer(starveDmgAmt, true);
      // The hunger path through HealPlayer does not look for death, so that is done here.
      if (hitPoints < 1) gameObject().sendMessage("Die");
      // Starving counts as damage for regeneration, which therefore has to wait its full delay
      // again after every loss.
      timeLastDamaged = t;
      lastStarveTime = t;
    }
  } else if (hungerGuiObjInstance && hungerGuiObjInstance->activeSelf()) {
    hungerGuiObjInstance->setActive(false);
  }

  if (usePlayerThirst) {
    if (thirstGuiObjInstance && !thirstGuiObjInstance->activeSelf()) {
      thirstGuiObjInstance->setActive(true);
    }
    if (t > lastThirstTime + thirstInterval) UpdateThirst(1);
    // Thirst has its own timers, so hunger and thirst can both cost health in the same frame.
    if (thirstPoints == maxThirstPoints && t > lastThirstDmgTime + thirstDmgInterval &&
        hitPoints > 0) {
      HealPlayer(thirstDmgAmt, true);
      if (hitPoints < 1) Die();
      timeLastDamaged = t;
      lastThirstDmgTime = t;
    }
  } else if (thirstGuiObjInstance && thirstGuiObjInstance->activeSelf()) {
    thirstGuiObjInstance->setActive(false);
  }
}

// ---------------------------------------------------------------------------------------------
// Bullet time

void FPSPlayer::bulletTimeTick() {
  Walker* walker = FPSWalkerComponent.get();
  // The press only flips the wanted state and the walker's speed. The time scale itself is moved
  // further down, a little each frame, towards the matching goal.
  if (InputComponent && InputComponent->bulletTimePress) {
    if (bulletTimeActive) {
      if (walker) walker->speedMultiplier = 1;
      bulletTimeActive = false;
    } else {
      // The multiplier is never less than 1, so a small sloMoMoveSpeed cannot slow the walker
      // beyond what slow motion already does.
      if (walker) walker->speedMultiplier = std::max(1.0f, sloMoMoveSpeed);
      bulletTimeActive = true;
    }
  }
  const float scale = Time::timeScale();
  // The pitch follows the time scale, so at half speed these three sources also play at half
  // pitch.
  for (const Ref<AudioSource>& s : {otherfx, otherfx2, hitmarkfx}) {
    if (s) s->setPitch(scale);
  }
  // A scale of zero means the game is frozen, and moving it up from here would undo the pause.
  // During a restart RestartMap has already set the scale.
  if (scale > 0 && !restarting) {
    // Shrinking the physics step along with time keeps slow motion smooth: a step of 0.02 at scale
    // 0.5 becomes 0.01, so about as many steps run per real second as before.
    Time::setFixedDeltaTime(initialFixedTime * scale);
    const float step = 3 * Time::deltaTime();
    if (bulletTimeActive) {
      // bullettimefxstate remembers which change has been heard, so each sound plays once per
      // change, whether the key, ActivateBulletTime or Die altered bulletTimeActive.
      if (!bullettimefxstate) {
        play(otherfx, enterBulletTimeFx);
        bullettimefxstate = true;
      }
      Time::setTimeScale(moveTowards(scale, bulletTimeSpeed, step));
    } else {
      if (bullettimefxstate) {
        play(otherfx, exitBulletTimeFx);
        if (walker) walker->speedMultiplier = 1;
        bullettimefxstate = false;
      }
      // Close to normal speed the scale is set to exactly 1 instead of being moved on: 0.94 still
      // takes a step, 0.96 snaps to 1.
      if (1 - std::abs(scale) > 0.05f) {
        Time::setTimeScale(moveTowards(scale, 1, step));
      } else {
        Time::setTimeScale(1);
      }
    }
  }
}

// Holds the flag for the given time and leaves the easing and the sounds to bulletTimeTick, which
// runs only with allowBulletTime set. The end is polled every 0.1 s, so it can come slightly late.
// A call while slow motion is already on returns at once and does not lengthen it.
Sequence FPSPlayer::ActivateBulletTime(float duration) {
  if (bulletTimeActive) co_return;
  bulletTimeActive = true;
  const double begin = Time::time();
  while (true) {
    if (Time::time() > begin + duration) {
      bulletTimeActive = false;
      co_return;
    }
    co_await wait(0.1);
  }
}

// ---------------------------------------------------------------------------------------------
// Hit marker and reticles

void FPSPlayer::UpdateHitTime() {
  hitTime = now();
  // Clearing the flag lets UpdateHitmarker sound again for this hit, even when the 0.3 s of the
  // previous hit are not over.
  hitMarkerState = false;
}

// Called every frame, it turns the time left by UpdateHitTime into a marker shown for 0.3 s.
// hitMarkerState keeps the sound from repeating during that time. A weapon with a swing delay or a
// melee attack under way gets neither picture nor sound.
void FPSPlayer::UpdateHitmarker() {
  if (now() < hitTime + 0.3f) {
    Weapon* w = currentWeapon();
    const bool melee = w && (w->meleeSwingDelay != 0 || w->meleeActive);
    if (!hitMarkerState && !melee) {
      if (hitmarkerGuiTexture) hitmarkerGuiTexture->setEnabled(true);
      play(hitmarkfx, hitMarker);
      hitMarkerState = true;
    }
  } else {
    hitMarkerState = false;
    if (hitmarkerGuiTexture) hitmarkerGuiTexture->setEnabled(false);
  }
}

// With true the aiming picture returns and the hint is emptied. With false the picture in
// pickupTex is shown, so a caller has to choose pickupTex first. crosshairTextureState then holds
// the opposite of the argument: true means a pickup picture is up, and crosshairStep leaves its
// tint alone.
void FPSPlayer::UpdateReticle(bool reticleType) {
  if (reticleType) {
    if (CrosshairGuiTexture) {
      CrosshairGuiTexture->texture = nameOf(aimingReticle);
      CrosshairGuiTexture->color = reticleColor;
    }
    if (CrosshairGuiTexture2) CrosshairGuiTexture2->color = Color(1, 1, 1, 1);
    crosshairTextureState = false;
    setHint("");
  } else {
    if (CrosshairGuiTexture) {
      CrosshairGuiTexture->texture = nameOf(pickupTex);
      CrosshairGuiTexture->color = pickupReticleColor;
    }
    if (CrosshairGuiTexture2) CrosshairGuiTexture2->color = Color(1, 0.25f, 0.25f, 1);
    crosshairTextureState = true;
  }
}

void FPSPlayer::setHint(std::string_view text) {
  if (!textaimobj) return;
  if (auto* t = textaimobj->getComponent<Text>()) t->text = std::string(text);
}

// ---------------------------------------------------------------------------------------------
// Death and restart

void FPSPlayer::Die() {
  // With the flag down, bulletTimeTick eases time back to normal while the death plays out.
  bulletTimeActive = false;
  Walker* walker = FPSWalkerComponent.get();
  play(otherfx, walker && walker->drowning ? dieDrown : die);
  if (walker) {
    // The inputs are zeroed so that the walker does not carry on with the last movement it was
    // given.
    walker->inputX = 0;
    walker->inputY = 0;
    walker->cancelSprint = true;
  }
  spawnFade(false, 2.5f);
  startSequence(Dead());
}

Sequence FPSPlayer::Dead() {
  // The wait is shorter than the 2.5 s fade that Die starts just before, so the lose object
  // appears shortly before the fade ends.
  co_await wait(2.0);
  if (lose) lose->setActive(true);
}

// Brings time to normal speed, starts the fade to black and stops walking and shooting. Once
// restarting is set, bulletTimeTick no longer touches the time scale.
void FPSPlayer::RestartMap() {
  Time::setTimeScale(1);
  spawnFade(false, 2.5f);
  restarting = true;
  if (Walker* walker = FPSWalkerComponent.get()) {
    walker->inputX = 0;
    walker->inputY = 0;
    walker->cancelSprint = true;
  }
  if (Weapon* w = currentWeapon()) w->shooting = false;
}

// The gasp uses otherfx2, so it does not share a source with the pain and death sounds on otherfx.
void FPSPlayer::Destroysound() { play(otherfx2, gasp); }

// ---------------------------------------------------------------------------------------------
// Damage

void FPSPlayer::ApplyDamage(float damage, Transform* attacker, bool isMeleeAttack) {
  // 1. A dead player only clamps.
  if (hitPoints < 1) {
    // showHpUnderZero lets a value below zero stand; otherwise it becomes 0. Returning here also
    // keeps a further hit on a dead player from sending Die again.
    if (!showHpUnderZero) hitPoints = 0;
    return;
  }
  // The weapon may be null, so the steps below test it. A hit without an attacker, such as one
  // passed on by HealPlayer, has no direction and cannot be blocked.
  Weapon* w = currentWeapon();
  const float t = now();
  // 2. Block with the weapon in hand.
  if (attacker && w && w->zoomIsBlock && w->blockDefenseAmount > 0 && zoomed &&
      (!w->onlyBlockMelee || isMeleeAttack) && t > w->shootStartTime + static_cast<double>(w->fireRate)) {
    const Vec3 d = glm::normalize(attacker->position() - transform().position());
    // The dot product is the cosine of the angle between the view and the attacker: 1 is straight
    // ahead, 0 is at the side, -1 is behind. A blockCoverage of 0.5 therefore guards about 60
    // degrees to either side.
    const float facing = glm::dot(d, transform().forward());
    blockAngle = facing;
    if (facing > w->blockCoverage) {
      play(otherfx, w->blockSound);
      if (blockParticles && mainCamTransform) {
        // When the camera stands back from the player its distance is added, so the particles
        // appear in front of him and not right in front of the camera.
        float offset = blockParticlesPos;
        if (CameraControlComponent) {
          offset += CameraControlComponent->zoomDistance + CameraControlComponent->currentDistance;
        }
        blockParticles->transform().setPosition(mainCamTransform->position() +
                                                 mainCamTransform->forward() * offset);
      }
      blockState = true;
      // blockDefenseAmount is the share that is kept off: a hit of 30 against 0.75 leaves 7.5.
      damage *= 1 - w->blockDefenseAmount;
    }
  }
  // 3.
  timeLastDamaged = t;
  // An invulnerable player keeps his points but still gets the damage time, the pain sound and the
  // camera kick.
  if (!invulnerable) hitPoints -= damage;
  // 4.
  refreshHealthLabels();
  // 5.
  if (!blockState && hitPoints > 0 && hitPoints <= 25 && !lowlife) lowlife = true;
  // 6. Pain, at most every half second or so.
  Walker* walker = FPSWalkerComponent.get();
  // While the breath is held the drowning sound takes the place of the normal pain sounds, and a
  // successful block does not silence it.
  if (walker && walker->holdingBreath) {
    if (t > gotHitTimer && painDrown) {
      play(otherfx, painDrown);
      gotHitTimer = t + world().random().range(0.5f, 0.75f);
    }
  } else if (!blockState && t > gotHitTimer && painBig && painLittle) {
    // The health is compared after the hit was taken off: 5 damage at 42 points leaves 37, which
    // is below 40 and picks the big sound although the hit was small.
    play(otherfx, damage > 30 || hitPoints < 40 ? painBig : painLittle);
    gotHitTimer = t + world().random().range(0.5f, 0.75f);
  }
  // 7. The camera jerks away from the hit.
  if (!thirdPerson() && mainCamTransform) {
    // Moves weak values outwards so that a kick is noticeable: 1 to 49 become 50, -1 to -50 become
    // -50, while 0 and anything larger stay as drawn.
    auto push = [](int v) { return v >= 1 && v <= 49 ? 50 : (v >= -50 && v <= -1 ? -50 : v); };
    const int a = push(world().random().range(-100, 101));
    const int b = push(world().random().range(-100, 101));
    const Vec3 euler = mainCamTransform->localEulerAngles() - Vec3(a, b, 0);
    const Quat goal = quatFromEuler(euler);
    // share is how far the camera turns towards the goal. Damage 10 with painScreenKickAmt 10
    // gives 0.1; zoomed without a guard weapon it drops to about 0.033, and a blocked hit sets it
    // to 0.025. The clamp stops heavy hits at 0.15.
    float share = damage / (painScreenKickAmt * 10);
    if (zoomed && !(w && w->zoomIsBlock)) share /= 3;
    if (blockState) share = 0.025f;
    share = std::clamp(share, 0.0f, 0.15f);
    mainCamTransform->setLocalRotation(glm::slerp(mainCamTransform->localRotation(), goal, share));
  }
  // 8. A block weapon's guard reacts to every hit.
  if (w && w->zoomIsBlock) {
    // After a blocked hit there are two outcomes. With hitCancelsBlock the guard drops and
    // blockState stays set, so zoomStep keeps it down until the button is released. Otherwise
    // blockState is cleared at once, the guard stays up and the next hit is judged anew.
    if (w->hitCancelsBlock) {
      zoomed = false;
    } else {
      blockState = false;
    }
  }
  // 9.
  if (hitPoints < 1) gameObject().sendMessage("Die");
}

// The inventory's answer comes first, and WeaponBehaviorComponent is used when there is no
// inventory or it has no weapon. The result can still be null, so callers test it.
Weapon* FPSPlayer::currentWeapon() const {
  if (PlayerWeaponsComponent) {
    if (Weapon* w = PlayerWeaponsComponent->currentWeaponBehavior()) return w;
  }
  return WeaponBehaviorComponent.get();
}

// Without a camera controller the view counts as first person. A true result therefore also proves
// that CameraControlComponent is set, which useStep relies on when it reads the camera distances.
bool FPSPlayer::thirdPerson() const {
  return CameraControlComponent && CameraControlComponent->thirdPerson;
}

// Weapon and pivot are stored as a pair because crosshairStep and lateUpdate combine values from
// both, so they have to belong to each other.
void FPSPlayer::weaponChanged(Weapon* weapon, WeaponPivot* pivot) {
  WeaponBehaviorComponent = Ref<Weapon>(weapon);
  WeaponPivotComponent = Ref<WeaponPivot>(pivot);
}

// ---------------------------------------------------------------------------------------------
// The frame

bool FPSPlayer::useHeld() const { return InputComponent && InputComponent->useHold; }

// This has to run while the time scale is zero as well, since the presses that end a pause or
// close the kit menu are read here. Without an input controller the button steps fall away and the
// rest still runs.
void FPSPlayer::update() {
  InputController* input = InputComponent.get();
  const float t = now();

  // The pause menu's own buttons (continue) close it without the pause press: the pause is
  // over then, or the kit menu would later freeze the game for good.
  if (paused && pausemenu && !pausemenu->activeInHierarchy()) paused = false;

  // 1. The kit menu freezes the game; closing it gives back the speed it froze.
  if (input && input->menuPress) {
    if (menuDisplayed) {
      if (MainMenuComponent) MainMenuComponent->setEnabled(false);
      paused = false;
    } else if (MainMenuComponent) {
      MainMenuComponent->setEnabled(true);
    }
    menuDisplayed = !menuDisplayed;
    // menuTime takes the speed that was running, so slow motion at 0.3 comes back as 0.3 and not
    // as 1. If the game is already paused the scale is zero and stays so.
    if (Time::timeScale() > 0) {
      if (!paused) menuTime = Time::timeScale();
      Time::setTimeScale(0);
    } else if (!paused) {
      Time::setTimeScale(menuTime);
    }
  }

  // 2. Drop the carried item, or leave the hiding place.
  if (input && input->dropPress) dropOrLeave();

  // 3. The door in front of the camera.
  frameHit_ = RaycastHit{};
  // Both values are cleared every frame, so a press in useStep cannot take a collider that was
  // seen in an earlier frame.
  frameHitValid_ = false;
  touchdoor = false;
  if (mainCamTransform) {
    RaycastHit look;
    // This ray follows the camera for a fixed length without rayMask. useStep takes the pressed
    // collider from it and afterwards replaces frameHit_ with the result of its own ray.
    if (Physics::raycast(mainCamTransform->position(), mainCamTransform->forward(), look, 5.0f)) {
      frameHit_ = look;
      frameHitValid_ = true;
      GameObject& obj = look.collider->gameObject();
      // An ammo pickup is left out, so an item that hangs below a door object is not taken for the
      // door.
      if (obj.compareTag("Usable") && !obj.getComponent<AmmoPickup>()) {
        if (DoorScript* door = doorAbove(obj)) {
          door->inZone = true;
          door->delayzonedoor();
          touchdoor = true;
        }
      }
    }
  }

  // 4. Pause, unless the kit menu is up.
  if (input && input->pausePress && !menuDisplayed) {
    if (Time::timeScale() > 0) {
      paused = true;
      // This speed is kept apart from menuTime, so that each way of freezing the game gives back
      // the speed it found.
      pauseTime = Time::timeScale();
      Time::setTimeScale(0);
      if (pausemenu) pausemenu->setActive(true);
    } else {
      paused = false;
      Time::setTimeScale(pauseTime);
      if (pausemenu) pausemenu->setActive(false);
    }
  }

  // 5.
  if (lifebar) {
    // The bar shows a share of a fixed 100 points, so 40 points fill 0.4 of it.
    if (auto* image = lifebar->getComponent<Image>()) image->setFillAmount(hitPoints / 100);
  }

  // 6.
  if (allowBulletTime) bulletTimeTick();

  // 7.
  if (IronsightsComponent) {
    // zoomStep ends the zoom on release only if the press lasted longer than zoomDelay. With 0
    // practically every release ends it; with 999 the zoom outlives the release and the next press
    // ends it; with 0.4 a short tap keeps it and a long hold ends it.
    switch (IronsightsComponent->zoomMode) {
      case ZoomMode::Hold: zoomDelay = 0; break;
      case ZoomMode::Toggle: zoomDelay = 999; break;
      case ZoomMode::Both: zoomDelay = 0.4f; break;
    }
  }

  // 8.
  vitalsTick();

  // 9. Zoom: aim, or hold the guard with a blocking weapon.
  zoomStep(t);

  // 10. A rotated or resized screen rebuilds the crosshair's rectangle in the same frame.
  const float screenW = static_cast<float>(Screen::width());
  // The rectangle is a square centred on its anchor: a crosshairSize of 0.05 on a width of 1920
  // gives a side of 96 and an offset of -48. The second test catches a changed crosshairSize on an
  // unchanged screen.
  if (screenW != oldWidth || crossRect.width != crosshairSize * screenW) {
    const float side = crosshairSize * screenW;
    crossRect = UiRect(-side / 2, -side / 2, side, side);
    if (CrosshairGuiTexture) CrosshairGuiTexture->pixelInset = crossRect;
    if (hitmarkerGuiTexture) hitmarkerGuiTexture->pixelInset = crossRect;
    oldWidth = screenW;
  }

  // 11.
  UpdateHitmarker();

  // 12-13.
  crosshairStep(t);

  // 14.
  useStep();
}

// One button serves two purposes, and hidden decides between them: in the open the item in hand is
// dropped, in a hiding place the player leaves and keeps the item. A single press never does both.
void FPSPlayer::dropOrLeave() {
  Transform* hand = nullobj.get();
  if (hand && hand->childCount() == 1 && !hidden) {
    GameObject& item = hand->child(0)->gameObject();
    auto* pickup = item.getComponent<AmmoPickup>();
    // fall marks a release that is already under way, so a further press cannot start delayfallkey
    // a second time for the same item.
    if (pickup && !pickup->fall) {
      pickup->fall = true;
      startSequence(delayfallkey());
    }
    if (buttondrop) buttondrop->setActive(false);
    // Both flags depend on what is carried, so they end with the drop whichever item it was.
    screwdriver = false;
    masked = false;
    // In the hand the item is held still; with a body that is no longer kinematic and its box
    // switched on, physics can let it fall and land.
    if (auto* body = item.getComponent<RigidBody>()) body->setKinematic(false);
    if (auto* box = item.getComponent<BoxCollider>()) box->setEnabled(true);
    if (pickup) pickup->delaysoundkey1();
  }
  if (hidden) {
    hidden = false;
    if (walkbutton) walkbutton->setActive(true);
    if (buttonhidden) buttonhidden->setActive(false);
    if (buttoncrouch) buttoncrouch->setActive(true);
    if (Walker* walker = FPSWalkerComponent.get()) {
      if (walker->crouchedStateObj) walker->crouchedStateObj->setActive(false);
      if (walker->standingStateObj) walker->standingStateObj->setActive(true);
    }
    // The drop button returns only if the hand still holds something to drop.
    if (hand && hand->childCount() == 1 && buttondrop) buttondrop->setActive(true);
    if (mainCamTransform) {
      // The camera's parent is detached and not the camera, so the camera keeps its place on the
      // rig.
      if (Transform* rig = mainCamTransform->parent()) rig->setParent(nullptr);
    }
    Log::info("no hidden");
  }
}

// The release itself belongs to the hand item's own rules.
Sequence FPSPlayer::delayfallkey() { return AmmoPickup::releaseHeldItem(Ref<Component>(this)); }

// zoomStartState and zoomEndState mark the edges of the button, so a press and a release are each
// handled once however many frames they last. Reloading, crawling, a hidden weapon or a weapon
// that cannot zoom counts as a release even while the button is held.
void FPSPlayer::zoomStep(float t) {
  Weapon* w = currentWeapon();
  const bool zoomHeld = InputComponent && InputComponent->zoomHold;
  const bool reloading = IronsightsComponent && IronsightsComponent->reloading;
  Walker* walker = FPSWalkerComponent.get();
  const bool prone = walker && walker->proneMoving;
  const bool weaponHidden = walker && walker->hideWeapon;
  const float scale = Time::timeScale();
  if (!zoomHeld || !w || !w->canZoom || blockState || reloading || prone || weaponHidden) {
    if (!zoomHeld) blockState = false;
    if (!zoomEndState) {
      zoomEnd = t;
      zoomEndState = true;
      zoomStartState = false;
      // With a zoomDelay of 0.4 at normal speed, a press at 10.0 let go at 10.2 keeps the zoom,
      // while one let go at 10.6 ends it. The limit shrinks with the time scale.
      if (t - zoomStart > zoomDelay * scale) zoomed = false;
    }
  } else if (!zoomStartState) {
    zoomStart = t;
    zoomStartState = true;
    zoomEndState = false;
    if (zoomEnd - t < zoomDelay * scale) zoomed = !zoomed;
  }
  // Crawling puts the markers into the released state, so a button that is still held starts a new
  // zoom as soon as the crawling ends.
  if (prone) {
    zoomed = false;
    zoomStartState = false;
    zoomEndState = true;
    if (!zoomBtnState) {
      zoomStopTime = t;
      zoomBtnState = true;
    }
  } else if (zoomed) {
    zoomBtnState = false;
  } else if (!zoomBtnState) {
    // The time is noted once, when the zoom ends, and crosshairStep waits from it before showing
    // the crosshair. zoomBtnState keeps later frames from moving it on.
    zoomStopTime = t;
    zoomBtnState = true;
  }
}

// Works in two parts: the picture is switched on or off only when that changes, then its strength
// is worked out every frame. crosshairVisibleState has to match the picture's enabled flag, or the
// next change would be missed.
void FPSPlayer::crosshairStep(float t) {
  Weapon* w = currentWeapon();
  const bool reloading = IronsightsComponent && IronsightsComponent->reloading;
  const bool block = w && w->zoomIsBlock;
  // In first person a reload hides the crosshair, and so does zooming, unless the weapon asks for
  // a zoomed crosshair or dzAiming is set and the weapon does not block. Third person shows it in
  // either case.
  const bool mayShow =
      (!reloading && (!zoomed || (dzAiming && !block) || (w && w->showZoomedCrosshair))) ||
      thirdPerson();
  if (mayShow) {
    // After a reload the crosshair stays away until the reload's duration is over. Weapons whose
    // magazineSize equals perReloadCount skip this wait.
    const bool reloaded =
        !w || w->magazineSize == w->perReloadCount || w->lastReloadStart + w->lastReloadDuration < static_cast<double>(t);
    if (reloaded && t > zoomStopTime + 0.2f && !crosshairVisibleState) {
      if (CrosshairGuiTexture) CrosshairGuiTexture->setEnabled(true);
      crosshairVisibleState = true;
    }
  } else if (w && (w->meleeSwingDelay == 0 || block) && !w->unarmed && crosshairVisibleState) {
    // A weapon with a swing delay that does not block keeps its crosshair on screen, and so does
    // an unarmed player.
    if (CrosshairGuiTexture) CrosshairGuiTexture->setEnabled(false);
    crosshairVisibleState = false;
  }

  float alpha = 0;
  if (crosshairEnabled && w && w->showAimingCrosshair) {
    WeaponPivot* pivot = WeaponPivotComponent.get();
    const bool dzZoom = pivot && pivot->deadZoneZooming;
    if (!dzZoom) {
      alpha = pivot && pivot->deadZoneLooking ? 0.5f : 0.25f;
    } else if (thirdPerson()) {
      alpha = 0.25f;
    } else if (zoomed) {
      alpha = 0.5f;
    } else {
      // pivot is not tested here because dzZoom can only be true when there is one.
      alpha = pivot->swayLeading ? 0.25f : 0;
    }
  }
  reticleColor.a = alpha;
  // A pickup picture keeps its own tint until the use ray puts the aiming reticle back.
  if (CrosshairGuiTexture && !crosshairTextureState) CrosshairGuiTexture->color = reticleColor;
}

// ---------------------------------------------------------------------------------------------
// The use ray

void FPSPlayer::endUse() { pickUpBtnState = !useHeld(); }

// Each way out passes through endUse, which leaves pickUpBtnState true only if the button is up.
// Seen together with a held button on the next frame, it marks the first frame of a press, so
// holding the button gives one order and not one per frame.
void FPSPlayer::useStep() {
  const float t = now();
  const bool held = useHeld();
  // 1. Follow the button.
  if (!held) {
    if (useState) {
      useReleaseTime = t;
      useState = false;
    }
    pressButtonUpState = false;
  } else if (!useState) {
    usePressTime = t;
    // What the camera faced is noted when the press begins. This must come before the use ray,
    // which overwrites frameHit_.
    objToPickup = Ref<Collider>(frameHitValid_ ? frameHit_.collider : nullptr);
    useState = true;
  }

  Weapon* w = currentWeapon();
  Walker* walker = FPSWalkerComponent.get();
  // 2. Busy hands or feet do nothing.
  const bool busy =
      (IronsightsComponent && IronsightsComponent->reloading) || (w && w->lastReload) ||
      (PlayerWeaponsComponent && PlayerWeaponsComponent->switching) ||
      (walker && (walker->holdingObject || (walker->canRun && walker->inputY != 0) ||
                  t <= walker->sprintStopTime + 0.4));
  // The reticle is put back here because the code further down that would do it is skipped.
  // Running and the first 0.4 s after a sprint count as busy too.
  if (busy) {
    canBackstab = false;
    if (crosshairTextureState) UpdateReticle(true);
    return endUse();
  }
  if (!mainCamTransform) return endUse();

  // 3.
  const Vec3 camPos = mainCamTransform->position();
  const Vec3 camFwd = mainCamTransform->forward();
  // In first person the ray follows the weapon's own direction, the same one lateUpdate uses for
  // the crosshair, so the object under the crosshair is the one that gets used.
  const Vec3 lookDir = w ? w->lookDirection : camFwd;
  Vec3 origin = camPos;
  Vec3 dir = lookDir;
  if (thirdPerson()) {
    // The third-person camera stands behind the player. Starting the ray further along by the
    // camera's distance plus 0.5 keeps the way from camera to player from using up the reach.
    origin = camPos + camFwd * (CameraControlComponent->zoomDistance +
                                CameraControlComponent->currentDistance + 0.5f);
    dir = camFwd;
  }
  const float reach = reachDistance + (walker ? walker->playerHeightMod : 0.0f);
  RaycastHit h;
  const bool inReach = Physics::raycast(origin, dir, h, reach, rayMask);
  frameHit_ = inReach ? h : RaycastHit{};
  frameHitValid_ = inReach;

  // 4. Nothing in reach: perhaps send the followers where the player looks.
  if (!inReach) {
    canBackstab = false;
    if (crosshairTextureState) {
      UpdateReticle(true);
      aimingobj = false;
    }
    if (t > moveCommandedTime + 0.5f) {
      const Vec3 farDir = thirdPerson() ? camFwd : lookDir;
      if (Physics::raycast(camPos, farDir, hit2, 500.0f, rayMask)) {
        const int layer = hit2.collider->gameObject().layer();
        // An order needs the first frame of a press and ground on one of these two layers; a far
        // prop or character on another layer gives none. Orders are also at least half a second
        // apart.
        if ((layer == kLayerFollowGround || layer == kLayerDefault) && pickUpBtnState && held) {
          if (NPCRegistryComponent) NPCRegistryComponent->MoveFollowers(hit2.point);
          moveCommandedTime = t;
          pickUpBtnState = false;
        }
      }
    }
    return endUse();
  }

  GameObject& obj = h.collider->gameObject();
  NpcController* npc = obj.layer() == kLayerNpcBody ? npcOf(obj) : nullptr;

  // 5.1 Backstab: a melee weapon behind a living NPC.
  canBackstab = false;
  if (w && w->meleeSwingDelay > 0 && npc) {
    AIComponent = Ref<NpcController>(npc);
    // npcHealth gives 0 for a character without a CharacterDamage, so such a character can never
    // be backstabbed.
    canBackstab = npc->playerIsBehind && npcHealth(*npc) > 0;
  }

  // 5.2 Usable objects.
  if (obj.compareTag("Usable") && !hidden) {
    // A press and then its release within 0.4 s, acted on once the button is up again. A new
    // press soon after a release is not a tap: the release must come after the press.
    const bool tap = useReleaseTime >= usePressTime && usePressTime - useReleaseTime < 0.4f &&
                     t < usePressTime + 0.4f;
    // A press at 10.0 released at 10.2 counts on the following frame, say at 10.22, because that
    // is before 10.4. If the button is held until 10.5 the time is over and nothing is picked up.
    if (pickUpBtnState && tap) {
      // The messages climb from the collider to its parents, so the component that answers may sit
      // above the part that was hit.
      obj.sendMessageUpwards("PickUpItem", MessageArg(&gameObject()));
      obj.sendMessageUpwards("ActivateObject");
      pickUpBtnState = false;
      if (walker) walker->cancelSprint = true;
      objToPickup.reset();
      // This uses up the tap: the current time is no longer below -8 plus 0.4, so the same tap
      // cannot act again on the next frame.
      usePressTime = -8;
    }
    if (pickUpBtnState) {
      // The picture is chosen while the button is up and stays the same during a press. True means
      // that pickPicture has already put it on screen.
      if (pickPicture(obj)) return endUse();
    }
    UpdateReticle(false);
    return endUse();
  }

  // 5.3 Not usable (or hidden): friends follow or stay.
  objToPickup.reset();
  if (npc) {
    AIComponent = Ref<NpcController>(npc);
    if (npc->factionNumber == 1 || npc->kid) {
      // A character who cannot take an order at the moment shows the plain reticle, so the player
      // is not offered something a press would not do.
      if (hidden || !npc->followOnUse || !npc->enabled()) {
        UpdateReticle(true);
        return endUse();
      }
      // The picture tells what a press would do now: stop for a character who is following, move
      // for one who is not.
      pickupTex = npc->followPlayer ? stop : move;
      UpdateReticle(false);
      if (pickUpBtnState && held) {
        npc->FollowOrStay();
        pickUpBtnState = false;
        if (walker) walker->cancelSprint = true;
      }
      return endUse();
    }
    UpdateReticle(true);
    return endUse();
  }
  if (crosshairTextureState) UpdateReticle(true);
  endUse();
}

// Gives null when the collider has neither component or the hit location names no controller;
// useStep then treats the object as no character at all.
NpcController* FPSPlayer::npcOf(const GameObject& obj) {
  if (auto* npc = obj.getComponent<NpcController>()) return npc;
  // A hit location names the controller of its character.
  auto* part = obj.getComponent<LocationDamage>();
  return part ? part->AIComponent.get() : nullptr;
}

float FPSPlayer::npcHealth(const NpcController& npc) {
  // Without a character damage beside it the controller has no life to take.
  auto* body = npc.gameObject().getComponent<CharacterDamage>();
  return body ? body->hitPoints : 0.0f;
}

// An empty name and a failed load both end in the common pickupReticle, so a wrong name costs the
// special picture and nothing more. The error text is dropped.
std::shared_ptr<Texture> FPSPlayer::ownPicture(const std::string& name) const {
  if (name.empty()) return pickupReticle;
  std::string error;
  auto tex = Texture::loadAsset(name, error);
  return tex ? tex : pickupReticle;
}

// Looks at the parent and then at the grandparent, never at the object itself or higher up. A
// door's usable collider therefore has to sit one or two levels below its DoorScript.
DoorScript* FPSPlayer::doorAbove(const GameObject& obj) {
  Transform* parent = obj.transform().parent();
  if (!parent) return nullptr;
  if (auto* door = parent->gameObject().getComponent<DoorScript>()) return door;
  Transform* grand = parent->parent();
  return grand ? grand->gameObject().getComponent<DoorScript>() : nullptr;
}

// Chooses pickupTex and normally leaves showing it to useStep. Only the weapon swap returns true,
// after calling UpdateReticle itself. The first matching component decides, so on an object with
// several the order of the tests here counts.
bool FPSPlayer::pickPicture(GameObject& obj) {
  // The kit's weapon pickup.
  if (auto* wp = obj.getComponent<WeaponPickup>()) {
    Weapon* v = PlayerWeaponsComponent ? PlayerWeaponsComponent->weapon(wp->weaponNumber) : nullptr;
    const bool full = PlayerWeaponsComponent &&
                      PlayerWeaponsComponent->maxWeapons == PlayerWeaponsComponent->totalWeapons;
    bool settled = false;
    // With all places taken, a weapon already owned gets the no-pickup picture and one not yet
    // owned gets the swap picture if useSwapReticle is on. A pickup with removeOnUse never gets
    // the no-pickup picture.
    if (v && full && v->countsTowardTotal) {
      if ((v->owned || v->dropWouldDuplicate) && !wp->removeOnUse) {
        pickupTex = noPickupReticle;
        settled = true;
      }
      if (!v->owned && useSwapReticle) {
        pickupTex = swapReticle;
        UpdateReticle(false);
        return true;
      }
    } else if (v && (v->owned || v->dropWouldDuplicate) && !wp->removeOnUse) {
      pickupTex = noPickupReticle;
      settled = true;
    }
    if (!settled) pickupTex = ownPicture(wp->reticleTexture);
    return false;
  }
  if (auto* hp = obj.getComponent<HealthPickup>()) {
    pickupTex = ownPicture(hp->reticleTexture);
    return false;
  }
  if (auto* item = obj.getComponent<AmmoPickup>()) {
    pickupTex = item->ammoPickupReticle ? item->ammoPickupReticle : pickupReticle;
    // The item's text goes with its own picture. With the common picture the hint is emptied, so
    // the words of the object looked at before do not stay.
    setHint(item->ammoPickupReticle ? item->textaim : "");
    return false;
  }
  if (auto* tool = obj.getComponent<Ammo2pickup>()) {
    pickupTex = tool->ammoPickupReticle ? tool->ammoPickupReticle : pickupReticle;
    setHint(tool->ammoPickupReticle ? tool->textaim : "");
    return false;
  }
  if (DoorScript* door = doorAbove(obj)) {
    // useStep sets this back to false when the ray reaches nothing and the pickup picture is taken
    // down.
    aimingobj = true;
    // A locked door that needs a key shows its second picture and names the key.
    if (!door->keySystem.enabled || door->keySystem.isUnlock) {
      pickupTex = door->ammoPickupReticle;
      setHint("");
    } else {
      pickupTex = door->ammoPickupReticle2;
      setHint(door->textaim);
    }
    return false;
  }
  pickupTex = pickupReticle;
  setHint("");
  return false;
}

// ---------------------------------------------------------------------------------------------
// After every frame: the crosshair glides to where the weapon points.

void FPSPlayer::lateUpdate() {
  Weapon* w = currentWeapon();
  const float sw = static_cast<float>(Screen::width());
  const float sh = static_cast<float>(Screen::height());
  const bool dzLook = MouseLookComponent && MouseLookComponent->deadZoneAiming;
  Vec3 p(0.9f, 0.5f, 0);
  Camera* cam = mainCamTransform ? mainCamTransform->gameObject().getComponent<Camera>() : nullptr;
  if ((dzLook || raycastCrosshair) && cam && sw > 0 && sh > 0) {
    // The point the weapon would hit within 100 units is projected to pixels and divided by the
    // screen size: 960 on a width of 1920 gives 0.5. Unlike a fixed centre, this follows a weapon
    // that leads the view.
    if (w && !w->unarmed &&
        Physics::raycast(mainCamTransform->position(), w->lookDirection, hit, 100.0f, rayMask)) {
      camCrosshairPos = cam->worldToScreenPoint(hit.point);
      p = Vec3(camCrosshairPos.x / sw, camCrosshairPos.y / sh, 0);
    } else if (w && !w->unarmed && WeaponPivotComponent && WeaponPivotComponent->pivotChild) {
      // With nothing in range, a point 2000 units along the pivot serves as a far target, so the
      // crosshair still has a direction to follow.
      camCrosshairPos = cam->worldToScreenPoint(
          w->weaponOrigin + WeaponPivotComponent->pivotChild->forward() * 2000.0f);
      p = Vec3(camCrosshairPos.x / sw, camCrosshairPos.y / sh, 0);
    }
  }
  crosshairPos = p;
  if (CrosshairGuiObjInstance) {
    Transform& ct = CrosshairGuiObjInstance->transform();
    // share is the part of the remaining way covered in this frame: 0.8 at a frame time of 0.01 s.
    // From 0.0125 s on it is held at 1, so a slow frame lands on the target and does not
    // overshoot.
    const float share = std::min(1.0f, 80.0f * Time::smoothDeltaTime());
    ct.setPosition(glm::mix(ct.position(), crosshairPos, share));
    // The hit marker copies the crosshair's position after the glide, so the two stay on the same
    // spot.
    if (hitmarkerGuiObjInstance) hitmarkerGuiObjInstance->transform().setPosition(ct.position());
  }
  hitmarkerColor.a = 0.2f;
  if (hitmarkerGuiTexture) hitmarkerGuiTexture->color = hitmarkerColor;
}

// ---------------------------------------------------------------------------------------------
// The ground under the player's feet: outside, in the ducts, and the way out with the ball.

void FPSPlayer::onGroundSurface(Walker&, GroundSurface surface, const std::string&) {
  // The flags remember the last telling ground. Water, wood and stone change nothing, so crossing
  // them keeps the earlier answer; Other clears both flags, and dirt leaves ventilation as it was.
  switch (surface) {
    case GroundSurface::Dirt:
      outschool = true;
      if (havesoccerball && finaltext) finaltext->setActive(true);
      break;
    case GroundSurface::Metal:
      outschool = true;
      ventilation = true;
      break;
    case GroundSurface::Other:
      outschool = false;
      ventilation = false;
      break;
    case GroundSurface::Water:
    case GroundSurface::Wood:
    case GroundSurface::Stone:
      break;
  }
}

}  // namespace ah
