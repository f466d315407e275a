/*
 * Turns a trigger pull into an attack and carries its result to whatever was hit. Fire is the
 * entry point: after shared guards it toggles a lamp, starts a timed swing, or spends a round on a
 * projectile or on rays. Rays and swings meet in dealDamage, which picks the damage receiver;
 * projectiles take their damage along in a message. shootStartTime is the common clock for fire
 * rate, muzzle flash and blocking. Reloads and swings are sequences spanning several frames, so
 * their progress is also kept in flags that other methods test.
 */
#include "kits/fps/Weapon.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "kits/common/Flashlight.h"
#include "kits/fps/CameraController.h"
#include "kits/fps/DamageReceivers.h"
#include "kits/fps/HitLocations.h"
#include "kits/fps/NpcRegistry.h"
#include "kits/fps/PlayerHooks.h"
#include "kits/fps/WeaponEffects.h"
#include "kits/fps/WeaponInventory.h"
#include "kits/fps/WeaponPivot.h"

namespace ah {

AH_REFLECT(Weapon) {
  t.field(AH_FIELD(displayName));
  t.field(AH_FIELD(kind));
  t.field(AH_FIELD(owned));
  t.field(AH_FIELD(countsTowardTotal));
  t.field(AH_FIELD(dropWouldDuplicate));
  t.field(AH_FIELD(unarmed));
  t.field(AH_FIELD(ammo));
  t.field(AH_FIELD(damage));
  t.field(AH_FIELD(maxAmmo));
  t.field(AH_FIELD(magazineSize));
  t.field(AH_FIELD(bulletsInMagazine));
  t.field(AH_FIELD(perReloadCount));
  t.field(AH_FIELD(fireRate));
  t.field(AH_FIELD(automatic));
  t.field(AH_FIELD(pellets));
  t.field(AH_FIELD(spreadDegrees));
  t.field(AH_FIELD(aimSpreadDegrees));
  t.field(AH_FIELD(range));
  t.field(AH_FIELD(force));
  t.field(AH_FIELD(rayMask));
  t.field(AH_FIELD(reloadTime));
  t.field(AH_FIELD(recoilBack));
  t.field(AH_FIELD(recoilUpDegrees));
  t.field(AH_FIELD(switchTime));
  t.field(AH_FIELD(aimOffset));
  t.field(AH_FIELD(meleeSwingDelay));
  t.field(AH_FIELD(meleeRange));
  t.field(AH_FIELD(meleeRadius));
  t.field(AH_FIELD(backstabMultiplier));
  t.field(AH_FIELD(canZoom));
  t.field(AH_FIELD(zoomIsBlock));
  t.field(AH_FIELD(zoomFov));
  t.field(AH_FIELD(scope));
  t.field(AH_FIELD(blockDefenseAmount));
  t.field(AH_FIELD(blockCoverage));
  t.field(AH_FIELD(onlyBlockMelee));
  t.field(AH_FIELD(hitCancelsBlock));
  t.field(AH_FIELD(blockSound));
  t.field(AH_FIELD(showZoomedCrosshair));
  t.field(AH_FIELD(showAimingCrosshair));
  t.field(AH_FIELD(projectilePrefab));
  t.field(AH_FIELD(projectileSpeed));
  t.field(AH_FIELD(explosionRadius));
  t.field(AH_FIELD(fuseSeconds));
  t.field(AH_FIELD(fireSound));
  t.field(AH_FIELD(reloadSound));
  t.field(AH_FIELD(emptySound));
  t.field(AH_FIELD(swingSound));
  t.field(AH_FIELD(drawSound));
  t.field(AH_FIELD(flashlight));
  t.field(AH_FIELD(muzzle));
  t.field(AH_FIELD(scopeOverlay));
  t.field(AH_FIELD(muzzleFlash));
  t.field(AH_FIELD(flashSeconds));
  t.field(AH_FIELD(shooting));
  t.field(AH_FIELD(meleeActive));
  t.field(AH_FIELD(lastReload));
  t.method("Fire", &Weapon::Fire);
  t.method("Reload", &Weapon::Reload);
}

namespace {
// Adds an audio source on first use, with playOnAwake off so that the new source does not start by
// itself.
AudioSource* soundOf(GameObject& o) {
  if (auto* s = o.getComponent<AudioSource>()) return s;
  auto& s = o.addComponent<AudioSource>();
  s.playOnAwake = false;
  return &s;
}
void play(GameObject& o, const std::shared_ptr<AudioClip>& clip, float volume = 1.0f) {
  if (clip) soundOf(o)->playOneShot(clip, volume);
}
// Euler angles that turn the forward axis along d, which must be of unit length. Pitch is negated
// because a positive turn about x tips forward downwards: (0, 1, 0) gives a pitch of -90, and (1,
// 0, 0) a yaw of 90. The clamp keeps rounding from pushing asin outside its domain.
Quat facing(Vec3 d) {
  return quatFromEuler({-glm::degrees(std::asin(std::clamp(d.y, -1.0f, 1.0f))),
                        glm::degrees(std::atan2(d.x, d.z)), 0.0f});
}
// The attacker reported with a hit; null when there is no camera controller or it has no player.
Transform* playerTransform() {
  auto* cam = CameraController::main();
  return cam && cam->playerObj ? &cam->playerObj->transform() : nullptr;
}
}  // namespace

WeaponInventory* Weapon::inventory() const { return gameObject().getComponentInParent<WeaponInventory>(); }

void Weapon::awake() {
  // Ammunition, damage and ownership may already have been written by the game; keep them.
  if (magazineSize > 0) bulletsInMagazine = std::clamp(bulletsInMagazine, 0, magazineSize);
  // An unset step means a full magazine at once, which Fire later recognises as a reload that
  // cannot be interrupted.
  if (perReloadCount <= 0) perReloadCount = magazineSize;
}

void Weapon::start() { updateAim(); }

// Clears flags only. Round counts need no repair, because reloadSequence moves rounds after its
// wait and not before. A leftover reloadingNow would make canReload refuse each later reload.
void Weapon::onDisable() {
  // Put away mid-reload or mid-swing: the next draw starts clean.
  reloadingNow = false;
  meleeActive = false;
  shooting = false;
  lastReload = false;
}

// The initial shootStartTime lies far in the past, so a weapon can normally attack at time zero.
// With a fireRate of 0.2, an attack at 10.0 allows the next at 10.2.
bool Weapon::readyToFire() const { return Time::time() >= shootStartTime + fireRate; }

// Weapons fed straight from ammo have a magazineSize of 0 and so never reload.
bool Weapon::canReload() const {
  return magazineSize > 0 && bulletsInMagazine < magazineSize && ammo > 0 && !reloadingNow;
}

// Shots start from the main camera, so they go where the player looks; the weapon's own transform
// stands in when there is no camera.
void Weapon::updateAim() {
  if (Camera* cam = Camera::main()) {
    weaponOrigin = cam->transform().position();
    lookDirection = cam->transform().forward();
  } else {
    weaponOrigin = transform().position();
    lookDirection = transform().forward();
  }
}

void Weapon::setDrawn(bool drawn) {
  drawn_ = drawn;
  if (drawn) {
    play(gameObject(), drawSound, 0.6f);
    if (kind == WeaponKind::Light && flashlight) flashlight->switchOn();
  }
}

void Weapon::update() {
  updateAim();
  if (muzzleFlash && muzzleFlash->activeSelf() && Time::time() > shootStartTime + flashSeconds)
    muzzleFlash->setActive(false);
  // The flag lasts at least 0.05 seconds, so other code can still see a shot from a weapon with a
  // very short fireRate.
  if (shooting && Time::time() > shootStartTime + std::max(0.05f, fireRate)) shooting = false;
}

// The guards run before anything is spent or played, so a refused pull leaves the rounds and the
// fire clock alone. An empty weapon also returns false, but it does restart the clock for its
// click.
bool Weapon::Fire() {
  if (!isActiveAndEnabled() || unarmed || kind == WeaponKind::Unarmed) return false;
  if (WeaponInventory* inv = inventory(); inv && inv->switching) return false;
  if (!readyToFire()) return false;
  // Taken again here because the camera may have moved since the last update.
  updateAim();
  const double now = Time::time();

  if (kind == WeaponKind::Light) {
    shootStartTime = now;
    if (flashlight) flashlight->toggle();
    return true;
  }
  // A swing delay above zero makes a weapon melee whatever its kind says. This branch returns
  // before the ammunition code, so swings use no rounds.
  if (isMelee() || kind == WeaponKind::Melee || kind == WeaponKind::Shield) {
    if (reloadingNow) return false;
    shootStartTime = now;
    play(gameObject(), swingSound);
    if (auto* pivot = gameObject().getComponentInParent<WeaponPivot>()) pivot->kick(-0.05f, -6.0f);
    startSequence(meleeSequence());
    return true;
  }

  // Firearms, bows and throws use a round each.
  const bool fedFromMagazine = magazineSize > 0;
  if (fedFromMagazine ? bulletsInMagazine <= 0 : ammo <= 0) {
    shootStartTime = now;  // clicks at the fire rate, not every frame
    play(gameObject(), emptySound);
    // The reserve refills an empty magazine on this pull, but the pull itself fires nothing. If a
    // reload is already running, Reload does nothing and that one carries on.
    if (fedFromMagazine && ammo > 0) Reload();
    return false;
  }
  if (reloadingNow) {
    // A shell-by-shell reload gives way to the trigger; a magazine change does not.
    if (perReloadCount >= magazineSize) return false;
    // Stopped before the flags are cleared, or the sequence would go on adding shells during the
    // shots. The shell in progress was not yet counted, so it stays in ammo.
    stopSequence(reload_);
    reloadingNow = false;
    lastReload = false;
  }
  shootStartTime = now;
  shooting = true;
  if (fedFromMagazine)
    --bulletsInMagazine;
  else
    --ammo;
  play(gameObject(), fireSound);
  if (muzzleFlash) {
    // A random turn each shot, so the flash never looks the same twice.
    muzzleFlash->transform().setLocalRotation(quatFromEuler({0, 0, world().random().range(0.0f, 90.0f)}));
    muzzleFlash->setActive(true);
  }

  const Vec3 origin = weaponOrigin;
  const Vec3 dir = glm::normalize(lookDirection);
  if (kind == WeaponKind::Projectile || kind == WeaponKind::Thrown) {
    throwProjectile(origin, dir);
  } else {
    // A cone of pellets around the look direction, narrower while aiming.
    const Camera* cam = Camera::main();
    // Aiming is read from the camera: a field of view below 60 counts as zoomed in.
    const bool aiming = cam && cam->fieldOfView < 60.0f;
    const float cone = aiming ? aimSpreadDegrees : spreadDegrees;
    // Looking almost straight up or down, the world's up axis is nearly parallel to dir and the
    // cross product would shrink towards zero, so another axis is used.
    const Vec3 up = std::abs(dir.y) < 0.99f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    const Vec3 right = glm::normalize(glm::cross(up, dir));
    const Vec3 up2 = glm::cross(dir, right);
    Random& rnd = world().random();
    for (int i = 0; i < std::max(1, pellets); ++i) {
      Vec3 d = dir;
      if (cone > 0.0f) {
        // Uniform over the cone's disc, so the pattern has no dense centre.
        const float r = std::tan(glm::radians(cone)) * std::sqrt(rnd.value());
        // With the square root, a random value of 0.25 gives half the full radius: a quarter of
        // the pellets fall in the inner half, which holds a quarter of the disc's area.
        const float a = rnd.range(0.0f, glm::two_pi<float>());
        d = glm::normalize(dir + right * (r * std::cos(a)) + up2 * (r * std::sin(a)));
      }
      shootRay(origin, d);
    }
    // A gunshot carries: every hostile within hearing comes for the shooter.
    if (NpcRegistry* registry = NpcRegistry::find(world())) registry->ReportNoise(origin, nullptr);
  }
  if (auto* pivot = gameObject().getComponentInParent<WeaponPivot>()) pivot->kick(recoilBack, recoilUpDegrees);
  // Firing the last round starts the reload at once, without waiting for another pull on an empty
  // magazine.
  if (fedFromMagazine && bulletsInMagazine == 0 && ammo > 0) Reload();
  return true;
}

// Each failed condition returns the damage unchanged. A block that holds scales it: 20 damage with
// a blockDefenseAmount of 0.75 leaves 5.
float Weapon::blockedDamage(float dmg, Vec3 playerPos, Vec3 playerForward, const Transform* attacker,
                            bool melee, bool blocking) const {
  if (!blocking || !zoomIsBlock || !attacker) return dmg;
  if (onlyBlockMelee && !melee) return dmg;
  // The guard is down while the weapon recovers from its own attack.
  if (Time::time() < shootStartTime + fireRate) return dmg;
  Vec3 to = attacker->position() - playerPos;
  // Both directions are flattened, so an attacker above or below is judged by its bearing alone.
  to.y = 0;
  Vec3 f = playerForward;
  f.y = 0;
  // Standing on the same spot or looking straight up leaves no direction to normalize, so the hit
  // goes through in full.
  if (glm::length(to) < 1e-4f || glm::length(f) < 1e-4f) return dmg;
  // The default coverage of 0.5 is the cosine of 60 degrees, so a block reaches 60 degrees to
  // either side of forward.
  if (glm::dot(glm::normalize(f), glm::normalize(to)) < blockCoverage) return dmg;
  return dmg * (1.0f - std::clamp(blockDefenseAmount, 0.0f, 1.0f));
}

// Returns true when the ray met something, whether or not that could take damage. out is written
// only in that case.
bool Weapon::shootRay(Vec3 origin, Vec3 dir, RaycastHit* out) {
  RaycastHit hit;
  // The player's own layer is never in the way of its shots.
  const int mask = rayMask & ~(1 << 8) & ~(1 << 2);
  if (!Physics::raycast(origin, dir, hit, range, mask)) return false;
  // Past a capsule the shot meets a part, something behind, or nothing.
  if (hit.collider && passesToParts(*hit.collider) && !firstSolidHit(origin, dir, range, mask, hit)) return false;
  dealDamage(hit, dir, origin, false);
  if (out) *out = hit;
  return true;
}

// Needs a hit with a collider, which dealDamage has checked. The game must also allow backstabs
// through the player's hooks.
bool Weapon::backstab(const RaycastHit& hit, Vec3 dir) const {
  auto* cam = CameraController::main();
  const PlayerHooks* hooks = cam && cam->playerObj ? cam->playerObj->getComponent<PlayerHooks>() : nullptr;
  if (!hooks || !hooks->backstabAllowed()) return false;
  auto* character = hit.collider->gameObject().getComponentInParent<CharacterDamageReceiver>();
  // The receiver type gives no transform here, so it is cast across to Component to learn which
  // way the character faces.
  auto* c = dynamic_cast<Component*>(character);
  if (!c) return false;
  // The blow goes the way the character faces: it came from behind.
  Vec3 f = c->transform().forward(), d = dir;
  f.y = d.y = 0.0f;
  if (glm::length(f) < 1e-4f || glm::length(d) < 1e-4f) return false;
  // Above 0.5 means the blow and the character's facing are less than 60 degrees apart; a blow
  // from the front gives a negative value.
  return glm::dot(glm::normalize(f), glm::normalize(d)) > 0.5f;
}

// Runs once per pellet, each with the full damage: 8 pellets at 10 can deal 80.
void Weapon::dealDamage(const RaycastHit& hit, Vec3 dir, Vec3 origin, bool melee) {
  if (!hit.collider) return;
  GameObject& target = hit.collider->gameObject();
  Transform* attacker = playerTransform();
  float dmg = static_cast<float>(damage);
  if (melee && backstab(hit, dir)) dmg *= backstabMultiplier;
  bool landed = true;
  // The order matters: a body part is tried before the search through the parents, which could
  // find the character first and bypass the part.
  if (auto* part = target.getComponent<BodyPartDamageReceiver>()) {
    part->ApplyDamage(dmg, dir, origin, attacker, true, false);
  } else if (auto* character = target.getComponentInParent<CharacterDamageReceiver>()) {
    character->ApplyDamage(dmg, dir, origin, attacker, true, false, hit.rigidbody, force);
  } else if (auto* breakable = target.getComponentInParent<BreakableDamageReceiver>()) {
    breakable->ApplyDamage(dmg);
  } else {
    landed = false;
  }
  // The push does not depend on a damage receiver, so loose props move too; kinematic bodies are
  // left alone.
  if (hit.rigidbody && !hit.rigidbody->isKinematic())
    hit.rigidbody->addForceAtPosition(dir * force, hit.point, ForceMode::Impulse);
  // Only hits that found a receiver update the player's hit time, so shooting a wall does not.
  if (landed && attacker) {
    if (auto* p = attacker->gameObject().getComponent<PlayerDamageReceiver>()) p->UpdateHitTime();
  }
  if (WeaponEffects* fx = WeaponEffects::find(world())) fx->Impact(hit, this, melee);
}

Sequence Weapon::meleeSequence() {
  meleeActive = true;
  co_await wait(meleeSwingDelay);
  // The aim is read after the delay, so the blow lands where the player looks at that moment and
  // not where the swing began.
  updateAim();
  RaycastHit hit;
  const int mask = rayMask & ~(1 << 8) & ~(1 << 2);
  if (Physics::sphereCast(weaponOrigin, meleeRadius, lookDirection, hit, meleeRange, mask)) {
    // A swing into a capsule lands on the part along the look, or on the character itself.
    RaycastHit part;
    // The part replaces the capsule only if both belong to the same character; otherwise the blow
    // could jump to someone else along the look. The ray is longer by meleeRadius because the
    // sphere's front reaches that far: 1.8 + 0.3 = 2.1.
    if (hit.collider && passesToParts(*hit.collider) &&
        firstSolidHit(weaponOrigin, lookDirection, meleeRange + meleeRadius, mask, part) &&
        part.collider->gameObject().getComponentInParent<CharacterDamageReceiver>() ==
            hit.collider->gameObject().getComponent<CharacterDamageReceiver>())
      hit = part;
    dealDamage(hit, lookDirection, weaponOrigin, true);
  }
  // Stays active for half of the remaining time: with a fireRate of 0.8 and a delay of 0.2 that is
  // 0.3 seconds, ending at 0.5, before the next swing is allowed.
  co_await wait(std::max(0.0f, fireRate - meleeSwingDelay) * 0.5f);
  meleeActive = false;
}

void Weapon::Reload() {
  if (!isActiveAndEnabled() || !canReload()) return;
  // The handle is kept so that Fire can stop a shell-by-shell reload.
  reload_ = startSequence(reloadSequence());
}

Sequence Weapon::reloadSequence() {
  reloadingNow = true;
  // A box magazine is one step; shells go in perReloadCount at a time.
  while (bulletsInMagazine < magazineSize && ammo > 0) {
    // The step is limited by the free space and the reserve. With 12 of 30 loaded, 10 in reserve
    // and a full-magazine step, it takes 10 and ends at 22.
    const int step = std::min({perReloadCount, magazineSize - bulletsInMagazine, ammo});
    // Set before the wait, so it is already true while the final step plays: the magazine will be
    // full or the reserve used up.
    lastReload = bulletsInMagazine + step >= magazineSize || ammo - step <= 0;
    lastReloadStart = Time::time();
    lastReloadDuration = reloadTime;
    play(gameObject(), reloadSound);
    co_await wait(reloadTime);
    // Rounds move only after the wait, so a step cut short costs nothing.
    bulletsInMagazine += step;
    ammo -= step;
  }
  lastReload = false;
  reloadingNow = false;
}

void Weapon::throwProjectile(Vec3 origin, Vec3 dir) {
  if (!projectilePrefab) {
    Log::warningf("{}: {} has no projectile to throw", gameObject().path(), displayName);
    return;
  }
  // Starts 0.6 units ahead of the origin, turned along its flight, so it does not appear right at
  // the camera.
  GameObject* p = world().instantiate(*projectilePrefab, origin + dir * 0.6f, facing(dir));
  if (!p) return;
  p->setActive(true);
  if (auto* body = p->getComponent<RigidBody>()) {
    Vec3 v = dir * projectileSpeed;
    // Throws get a little lift for an arc: a level throw along z at speed 40 leaves with (0, 2,
    // 40).
    if (kind == WeaponKind::Thrown) v += Vec3(0, 2.0f, 0);
    body->setVelocity(v);
  }
  // Sent last, when the object is active and already moving. The damage travels with the
  // projectile, since dealDamage is not part of this path.
  p->sendMessage("Launch", MessageArg(static_cast<float>(damage)));
}

}  // namespace ah
