#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/physics/RaycastHit.h"

namespace ah {

class WeaponInventory;
class WeaponPivot;
class Flashlight;
class PlayerDamageReceiver;

// How a weapon does its work; everything else is fields.
enum class WeaponKind { Light, Melee, Hitscan, Projectile, Thrown, Shield, Unarmed };
inline constexpr std::array<const char*, 7> enumNames(WeaponKind) {
  return {"light", "melee", "hitscan", "projectile", "thrown", "shield", "unarmed"};
}

// One weapon of the inventory, on its own object under the weapon pivot; its view model is the
// object's children. The kind and the numbers make it a knife, a pistol, a shotgun (pellets and
// spread), a sniper (scope), a bow (arrows), a grenade (thrown) or a shield (block). Ammunition
// and damage are integers the game may write before the first frame; set-up keeps them.
class Weapon : public Behaviour {
  AH_COMPONENT(Weapon, Behaviour)

 public:
  std::string displayName;
  WeaponKind kind = WeaponKind::Hitscan;

  // --- ownership and stats ---
  bool owned = false;
  bool countsTowardTotal = true;
  bool dropWouldDuplicate = false;
  bool unarmed = false;
  int ammo = 0;          // rounds carried outside the magazine
  int damage = 10;
  int maxAmmo = 999;
  int magazineSize = 0;  // 0: fed straight from ammo (melee, light)
  int bulletsInMagazine = 0;
  int perReloadCount = 0;  // rounds per reload step; equal to magazineSize for a box magazine

  // --- firing ---
  float fireRate = 0.2f;       // seconds between two attacks
  bool automatic = false;      // holds fire
  int pellets = 1;
  float spreadDegrees = 0.0f;  // cone half-angle, hip fire
  float aimSpreadDegrees = 0.0f;
  float range = 200.0f;
  float force = 5.0f;          // impulse on rigid bodies hit
  int rayMask = -1;
  float reloadTime = 1.5f;     // seconds for a magazine, or per perReloadCount step
  float recoilBack = 0.03f;
  float recoilUpDegrees = 2.0f;
  float switchTime = 0.35f;    // raise and lower, seconds each
  Vec3 aimOffset{0.0f};        // view-model move at full aim (to the eye line)

  // --- melee ---
  float meleeSwingDelay = 0.0f;  // seconds from the swing to the hit; above 0 marks a melee weapon
  float meleeRange = 1.8f;
  float meleeRadius = 0.3f;
  // A melee hit on a character from behind, when the game allows backstabs, does this much more.
  float backstabMultiplier = 3.0f;

  // --- zoom and block ---
  bool canZoom = true;
  bool zoomIsBlock = false;
  float zoomFov = 45.0f;
  bool scope = false;                 // sniper: the view goes through a scope overlay
  float blockDefenseAmount = 0.0f;    // share of damage removed, 0..1
  float blockCoverage = 0.5f;         // minimum cosine between forward and the attacker
  bool onlyBlockMelee = false;
  bool hitCancelsBlock = false;
  std::shared_ptr<AudioClip> blockSound;
  bool showZoomedCrosshair = false;
  bool showAimingCrosshair = false;

  // --- projectiles and throws ---
  Ref<GameObject> projectilePrefab;
  float projectileSpeed = 40.0f;
  float explosionRadius = 5.0f;
  float fuseSeconds = 3.0f;

  // --- sounds ---
  std::shared_ptr<AudioClip> fireSound, reloadSound, emptySound, swingSound, drawSound;

  // --- links ---
  Ref<Flashlight> flashlight;   // light weapon: the one flashlight
  Ref<Transform> muzzle;        // where shots start; empty: this object
  Ref<GameObject> scopeOverlay; // shown while scoped
  Ref<GameObject> muzzleFlash;  // shown for a moment after each shot
  float flashSeconds = 0.05f;

  // --- state (read by the game) ---
  bool shooting = false;
  bool meleeActive = false;
  bool lastReload = false;
  bool reloadingNow = false;
  double shootStartTime = -100.0;
  double lastReloadStart = -100.0;
  float lastReloadDuration = 0.0f;
  Vec3 lookDirection{0, 0, 1};
  Vec3 weaponOrigin{0.0f};

  WeaponInventory* inventory() const;
  bool isMelee() const { return meleeSwingDelay > 0.0f; }
  // Ready to attack again: fire rate seconds after the last attack start.
  bool readyToFire() const;
  bool canReload() const;
  // One pull of the trigger (or one swing); false when nothing happened (too soon, empty,
  // reloading).
  bool Fire();
  void Reload();
  // Brings the weapon in or out of the hands (the inventory drives it).
  void setDrawn(bool drawn);
  bool drawn() const { return drawn_; }

  // What is left of a hit on the player holding this weapon: a block (blocking set, the weapon's
  // zoom is a block, an attacker within the coverage in front, melee only if so flagged, and
  // not within fireRate of the last attack) removes blockDefenseAmount of it.
  float blockedDamage(float damage, Vec3 playerPos, Vec3 playerForward, const Transform* attacker,
                      bool isMelee, bool blocking) const;

  // The hitscan path: one ray from the origin along `dir`, its hit's damage and effect.
  bool shootRay(Vec3 origin, Vec3 dir, RaycastHit* out = nullptr);

  void awake() override;
  void start() override;
  void onDisable() override;
  void update() override;

 private:
  Sequence reloadSequence();
  Sequence meleeSequence();
  void dealDamage(const RaycastHit& hit, Vec3 dir, Vec3 origin, bool melee);
  bool backstab(const RaycastHit& hit, Vec3 dir) const;
  void throwProjectile(Vec3 origin, Vec3 dir);
  void updateAim();
  bool drawn_ = false;
  SequenceHandle reload_;
};

}  // namespace ah
