/*
 * Carries out what happens when the player uses an item: gaining a weapon, healing, drinking,
 * taking a page or springing a trap. The weapon pickup works through the player's inventory, the
 * others reach the player through the main camera's controller. Effects are applied before the
 * pickup is destroyed, and a missing inventory or controller leaves weapon, health and drink
 * pickups untouched.
 */
#include "kits/fps/Pickups.h"

#include "engine/core/PreferenceStore.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "kits/fps/CameraController.h"
#include "kits/fps/DamageReceivers.h"
#include "kits/fps/PlayerHooks.h"
#include "kits/fps/PositionalSoundPlayer.h"
#include "kits/fps/WeaponInventory.h"

namespace ah {

AH_REFLECT(WeaponPickup) {
  t.field(AH_FIELD(weaponNumber));
  t.field(AH_FIELD(ammo));
  t.field(AH_FIELD(removeOnUse));
  t.field(AH_FIELD(reticleTexture));
  t.field(AH_FIELD(sound));
  t.method("PickUpItem", &WeaponPickup::PickUpItem);
  t.method("DestroyAfter", &WeaponPickup::DestroyAfter);
}

AH_REFLECT(HealthPickup) {
  t.field(AH_FIELD(healAmt));
  t.field(AH_FIELD(removeOnUse));
  t.field(AH_FIELD(reticleTexture));
  t.field(AH_FIELD(sound));
  t.method("PickUpItem", &HealthPickup::PickUpItem);
}

AH_REFLECT(FoodPickup) {
  t.field(AH_FIELD(removeOnUse));
  t.field(AH_FIELD(reticleTexture));
  t.field(AH_FIELD(pickupSound));
  t.field(AH_FIELD(fullSound));
  t.method("PickUpItem", &FoodPickup::PickUpItem);
}

AH_REFLECT(DrinkPickup) {
  t.field(AH_FIELD(healAmt));
  t.field(AH_FIELD(thirstAmt));
  t.field(AH_FIELD(removeOnUse));
  t.field(AH_FIELD(reticleTexture));
  t.field(AH_FIELD(sound));
  t.method("PickUpItem", &DrinkPickup::PickUpItem);
}

AH_REFLECT(ItemTrap) {
  t.field(AH_FIELD(trapObject));
  t.field(AH_FIELD(damage));
  t.field(AH_FIELD(once));
  t.field(AH_FIELD(sprung));
  t.field(AH_FIELD(sound));
  t.method("PickUpItem", &ItemTrap::PickUpItem);
  t.method("ActivateObject", &ItemTrap::ActivateObject);
}

PlayerHooks* playerHooks() {
  auto* cam = CameraController::main();
  return cam && cam->playerObj ? cam->playerObj->getComponent<PlayerHooks>() : nullptr;
}

namespace {
void playAt(Component& at, const std::shared_ptr<AudioClip>& clip, float volume = 1.0f) {
  if (clip) PositionalSoundPlayer::PlayClipAt(at.world(), clip, at.transform().position(), volume, 1.0f, 1.0f, 10.0f, 50.0f);
}
}  // namespace

void WeaponPickup::PickUpItem() {
  WeaponInventory* inv = WeaponInventory::ofPlayer();
  if (!inv) return;
  int dropped = -1;
  // A refused weapon leaves the pickup in place and silent, ready for another try.
  if (!inv->giveWeapon(weaponNumber, ammo, &dropped)) return;
  playAt(*this, this->sound);
  if (dropped >= 0) {
    // Swapped: what was in hand now lies here.
    weaponNumber = dropped;
    // The swapped weapon lies here without rounds, so taking it back passes 0 ammo to the
    // inventory. Returning here keeps the object even when removeOnUse is set.
    ammo = 0;
    return;
  }
  if (removeOnUse) world().destroy(gameObject());
}

void WeaponPickup::DestroyAfter(float seconds) { world().destroy(gameObject(), seconds); }

void HealthPickup::PickUpItem() {
  PlayerHooks* p = playerHooks();
  if (!p) return;
  p->HealPlayer(healAmt, false);
  playAt(*this, this->sound);
  if (removeOnUse) world().destroy(gameObject());
}

void FoodPickup::PickUpItem() {
  PlayerHooks* p = playerHooks();
  // Unlike the health and drink pickups, this one carries on without player hooks: a null p counts
  // as hunger off.
  if (p && p->hungerOn()) {
    playAt(*this, fullSound);
    return;
  }
  playAt(*this, pickupSound, 0.75f);
  if (removeOnUse) {
    // The preference is written only together with the removal; with removeOnUse off the page just
    // sounds and can be used again.
    prefs().setInt("Page", 1);
    world().destroy(gameObject());
  }
}

void DrinkPickup::PickUpItem() {
  PlayerHooks* p = playerHooks();
  if (!p) return;
  p->UpdateThirst(thirstAmt);
  p->HealPlayer(healAmt, true);
  playAt(*this, this->sound);
  if (removeOnUse) world().destroy(gameObject());
}

void ItemTrap::ActivateObject() {
  if (sprung && once) return;
  // Set before the trap object is switched on, so an activation arriving from that step is already
  // turned away when once is set. With once off, each activation repeats the sound and the damage.
  sprung = true;
  playAt(*this, this->sound);
  if (trapObject) trapObject->setActive(true);
  // Zero damage makes a trap that only sounds and switches its object on.
  if (damage > 0.0f) {
    auto* cam = CameraController::main();
    if (cam && cam->playerObj) {
      if (auto* r = cam->playerObj->getComponent<PlayerDamageReceiver>()) r->ApplyDamage(damage, nullptr, false);
    }
  }
}

}  // namespace ah
