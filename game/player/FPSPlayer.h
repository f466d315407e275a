#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/physics/RaycastHit.h"
#include "engine/ui/UiRect.h"
#include "kits/fps/DamageReceivers.h"
#include "game/world/WorldPlayer.h"
#include "kits/fps/PlayerHooks.h"

namespace ah {

class AudioClip;
class AudioSource;
class Collider;
class OverlayImage;
class OverlayText;
class Text;
class Texture;
class Walker;
class CameraController;
class MouseLook;
class InputController;
class AimingController;
class WeaponInventory;
class Weapon;
class WeaponPivot;
class KitMenu;
class WeaponEffects;
class WorldRecenter;
class VitalLabel;
class DoorScript;
class NpcController;
class NpcRegistry;
class NpcWaypointGroup;

// The player as a person: health, hunger and thirst with their labels, bullet time, the hit
// marker and the two crosshairs, pain and death, and the flags the level's objects share with
// it (hiding, carrying, the noise spot the monster goes to, the monster's relocation requests).
// It sits on the player object over the shooter kit's walker, weapons, camera and input.
class FPSPlayer final : public Behaviour,
                        public PlayerDamageReceiver,
                        public PlayerHooks,
                        public GroundTagListener,
                        public WorldPlayer {
  AH_COMPONENT(FPSPlayer, Behaviour)

 public:
  // --- kit pieces, found before the first frame ---
  Ref<AimingController> IronsightsComponent;
  Ref<InputController> InputComponent;
  Ref<Walker> FPSWalkerComponent;
  Ref<WorldRecenter> WorldRecenterComponent;  // kept, not used here
  Ref<MouseLook> MouseLookComponent;
  Ref<CameraController> CameraControlComponent;
  Ref<GameObject> weaponObj;
  Ref<WeaponEffects> WeaponEffectsComponent;  // kept, not used here
  Ref<WeaponInventory> PlayerWeaponsComponent;
  Ref<KitMenu> MainMenuComponent;
  Ref<GameObject> NPCMgrObj;
  Ref<NpcRegistry> NPCRegistryComponent;
  Ref<Transform> mainCamTransform;
  std::vector<Ref<AudioSource>> aSources;
  Ref<AudioSource> otherfx, hitmarkfx, otherfx2;
  Ref<GameObject> pausemenutemp, pausemenu;
  // Written by the kit's weapons.
  Ref<Weapon> WeaponBehaviorComponent;
  Ref<WeaponPivot> WeaponPivotComponent;
  // The NPC controller last under the use ray.
  Ref<NpcController> AIComponent;

  // --- displays ---
  Ref<GameObject> levelLoadFadeObj;
  Ref<GameObject> healthGuiObj, healthGuiObjInstance;
  Ref<VitalLabel> HealthText;
  std::vector<Ref<VitalLabel>> HealthText2;
  Ref<OverlayText> healthGuiText;
  Ref<GameObject> hungerGuiObj, hungerGuiObjInstance;
  Ref<VitalLabel> HungerText;
  std::vector<Ref<VitalLabel>> HungerText2;
  Ref<OverlayText> HungerGUIText;
  Ref<GameObject> thirstGuiObj, thirstGuiObjInstance;
  Ref<VitalLabel> ThirstText;
  std::vector<Ref<VitalLabel>> ThirstText2;
  Ref<OverlayText> ThirstGUIText;
  Ref<GameObject> helpGuiObj, helpGuiObjInstance;
  Ref<GameObject> CrosshairGuiObj, CrosshairGuiObjInstance, CrosshairGuiObjInstance2;
  Ref<OverlayImage> CrosshairGuiTexture, CrosshairGuiTexture2;
  Ref<GameObject> hitmarkerGuiObj, hitmarkerGuiObjInstance;
  Ref<OverlayImage> hitmarkerGuiTexture;
  Ref<GameObject> lifebar;
  Ref<GameObject> lose;
  Ref<GameObject> textinit;
  Ref<GameObject> Soldier;
  Ref<GameObject> textaimobj;
  Ref<GameObject> GoldText;

  // --- health ---
  float hitPoints = 100;
  float maximumHitPoints = 200;
  bool showHealth = true;
  bool showHpUnderZero = true;
  bool invulnerable = false;
  bool regenerateHealth = false;
  float maxRegenHealth = 100;
  float healthRegenDelay = 7;
  float healthRegenRate = 25;
  float timeLastDamaged = 0;
  bool lowlife = false;

  // --- hunger and thirst ---
  bool usePlayerHunger = false;
  float maxHungerPoints = 100;
  float hungerPoints = 0;
  float hungerInterval = 7;
  float lastHungerTime = 0;
  float starveInterval = 3;
  float starveDmgAmt = -5;
  float lastStarveTime = 0;
  bool usePlayerThirst = false;
  float maxThirstPoints = 100;
  float thirstPoints = 0;
  float thirstInterval = 7;
  float lastThirstTime = 0;
  float thirstDmgInterval = 3;
  float thirstDmgAmt = -5;
  float lastThirstDmgTime = 0;

  // --- bullet time ---
  bool allowBulletTime = true;
  bool bulletTimeActive = false;
  float bulletTimeSpeed = 0.35f;
  float sloMoMoveSpeed = 2;
  bool bullettimefxstate = false;
  float initialFixedTime = 0;
  std::shared_ptr<AudioClip> enterBulletTimeFx, exitBulletTimeFx;

  // --- pain, hit marker and reticles ---
  std::shared_ptr<AudioClip> painLittle, painBig, painDrown, gasp, die, dieDrown, hitMarker;
  float gotHitTimer = -1;
  float painScreenKickAmt = 0.016f;
  Ref<GameObject> blockParticles;
  float blockParticlesPos = 0;
  float hitTime = -10;
  bool hitMarkerState = false;
  std::shared_ptr<Texture> hitmarkerReticle;
  Color hitmarkerColor = Color::white();
  bool crosshairEnabled = true;
  bool crosshairVisibleState = true;
  bool crosshairTextureState = false;
  bool useSwapReticle = true;
  std::shared_ptr<Texture> aimingReticle, aimingReticle2;
  std::shared_ptr<Texture> pickupReticle, swapReticle, noPickupReticle, move, stop;
  std::shared_ptr<Texture> pickupTex;
  Color pickupReticleColor = Color::white();
  Color reticleColor = Color::white();
  // Crosshair side as a share of the screen width.
  float crosshairSize = 0;
  UiRect crossRect{0, 0, 0, 0};
  float oldWidth = 0;

  // --- use, zoom and menus ---
  int rayMask = kDefaultRaycastLayers;
  float reachDistance = 2.1f;
  RaycastHit hit, hit2;
  Vec3 camCrosshairPos{0};
  Vec3 crosshairPos{0};
  bool raycastCrosshair = false;
  bool dzAiming = false;
  float usePressTime = 0;
  float useReleaseTime = -8;
  bool useState = false;
  bool pressButtonUpState = false;
  Ref<Collider> objToPickup;
  bool pickUpBtnState = true;
  bool zoomed = false;
  bool zoomBtnState = true;
  float zoomStopTime = 0;
  float zoomStart = -2;
  bool zoomStartState = false;
  float zoomEnd = 0;
  bool zoomEndState = false;
  float zoomDelay = 0.4f;
  bool blockState = false;
  float blockAngle = 0;
  bool canBackstab = false;
  float moveCommandedTime = 0;
  bool menuDisplayed = false;
  bool paused = false;
  bool restarting = false;
  float menuTime = 0;
  float pauseTime = 0;

  // --- flags shared with the level ---
  bool hidden = false;
  Ref<Transform> nullobj;
  Ref<GameObject> posdropobj;
  Ref<GameObject> buttonhidden, walkbutton, buttondrop, buttoncrouch;
  bool touchdoor = false;
  bool aimingobj = false;
  bool touchkey = false;
  Ref<GameObject> target;
  bool screwdriver = false;
  bool masked = false;
  int screw1tap1 = 0;
  bool havesoccerball = false;
  bool outschool = false;
  bool ventilation = false;
  Ref<GameObject> finaltext;
  Ref<GameObject> weaponCameraObj;
  bool reset1vorrick = false;
  bool reset2vorrick = false;
  Ref<Transform> resetpos1, resetpos2;
  Ref<NpcWaypointGroup> waypointGroup1, waypointGroup2;
  int skin = 1;

  bool removeSpawnRoot = true;
  bool showHelpText = true;

  // Scene slots with no behaviour of their own.
  Ref<GameObject> children, ammoGuiObj, lowlifeobj, planeobj, Score;
  bool showAmmo = true;
  float crosshairWidth = 0;
  Color PainColor{0.221f, 0, 0, 0.44f};
  std::shared_ptr<Texture> painTexture;
  std::shared_ptr<AudioClip> jumpfx, catchBreath, opendoorfx, closedoorfx, closeDdoorfx,
      unlockDdoorfx;
  float backstabBtTime = 0;
  bool backstabBtState = false;

  // --- operations ---
  void HealPlayer(float healAmt, bool isHungryThirsty) override;
  void UpdateHunger(float hungerAmt) override;
  void UpdateThirst(float thirstAmt) override;
  void ApplyDamage(float damage, Transform* attacker, bool isMeleeAttack) override;
  void Die();
  void UpdateHitTime() override;
  void UpdateHitmarker();
  void UpdateReticle(bool reticleType);
  // A timed sequence; the caller starts it on this component.
  Sequence ActivateBulletTime(float duration) override;
  void RestartMap() override;
  void Destroysound();
  Sequence Dead();
  // Lets a dropped item fall free, then releases it from the hand.
  Sequence delayfallkey() override;

  // --- kit hooks ---
  bool zoomedState() const override { return zoomed; }
  bool backstabAllowed() const override { return canBackstab; }
  void weaponChanged(Weapon* weapon, WeaponPivot* pivot) override;
  bool invulnerableState() const override { return invulnerable; }
  void setInvulnerable(bool on) override { invulnerable = on; }
  bool hungerThirstOn() const override { return usePlayerHunger && usePlayerThirst; }
  void setHungerThirst(bool on) override;
  void onGroundSurface(Walker& walker, GroundSurface surface, const std::string& tag) override;

  // --- what the house's objects read and write ---
  bool touchingDoor() const override { return touchdoor; }
  bool aimingAtObject() const override { return aimingobj; }
  Transform* handAnchor() const override { return nullobj.get(); }
  GameObject* dropButton() const override { return buttondrop.get(); }
  bool holdsScrewdriver() const override { return screwdriver; }
  void setHoldsScrewdriver(bool on) override { screwdriver = on; }
  void setMasked(bool on) override { masked = on; }
  void setHasSoccerBall(bool on) override { havesoccerball = on; }
  GameObject* dropMarker() const override { return posdropobj.get(); }
  void setNoiseTarget(GameObject* spot) override { target = Ref<GameObject>(spot); }
  void setTouchKey(bool on) override { touchkey = on; }
  int screwsLoosened() const override { return screw1tap1; }
  void setScrewsLoosened(int count) override { screw1tap1 = count; }

  // Tints of the labels: health warns low, hunger and thirst warn high.
  static Color healthTint(float health, Color own);
  static Color needTint(float points, Color own);

  void awake() override;
  void start() override;
  void update() override;
  void lateUpdate() override;

 private:
  // The frame's hit record: the look ray fills it, the use ray overwrites it.
  RaycastHit frameHit_;
  bool frameHitValid_ = false;

  void makeHungerDisplay();
  void makeThirstDisplay();
  void setHint(std::string_view text);
  void refreshHealthLabels();
  void refreshHungerLabels();
  void refreshThirstLabels();
  void bulletTimeTick();
  void vitalsTick();
  void useStep();
  void endUse();
  // The picture for a usable object; true when the rule already showed it.
  bool pickPicture(GameObject& obj);
  // The door on the hit object's parent, else on its grandparent.
  static DoorScript* doorAbove(const GameObject& obj);
  // The NPC controller of a character's body or hit location, or null.
  static NpcController* npcOf(const GameObject& obj);
  static float npcHealth(const NpcController& npc);
  // A pickup's own picture, else the plain pickup picture.
  std::shared_ptr<Texture> ownPicture(const std::string& name) const;
  void dropOrLeave();
  void zoomStep(float now);
  void crosshairStep(float now);
  void spawnFade(bool fadeIn, float seconds);
  GameObject* spawnDisplay(const Ref<GameObject>& templ, Vec3 position);
  bool useHeld() const;
  Weapon* currentWeapon() const;
  bool thirdPerson() const;
};

}  // namespace ah
