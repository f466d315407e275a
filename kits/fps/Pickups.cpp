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

void WeaponPickup::reflect(TypeBuilder<WeaponPickup>& t) {
  t.field("weaponNumber", &WeaponPickup::weaponNumber);
  t.field("ammo", &WeaponPickup::ammo);
  t.field("removeOnUse", &WeaponPickup::removeOnUse);
  t.field("reticleTexture", &WeaponPickup::reticleTexture);
  t.field("sound", &WeaponPickup::sound);
  t.method("PickUpItem", &WeaponPickup::PickUpItem);
  t.method("DestroyAfter", &WeaponPickup::DestroyAfter);
}
AH_REGISTER_COMPONENT(WeaponPickup);

void HealthPickup::reflect(TypeBuilder<HealthPickup>& t) {
  t.field("healAmt", &HealthPickup::healAmt);
  t.field("removeOnUse", &HealthPickup::removeOnUse);
  t.field("reticleTexture", &HealthPickup::reticleTexture);
  t.field("sound", &HealthPickup::sound);
  t.method("PickUpItem", &HealthPickup::PickUpItem);
}
AH_REGISTER_COMPONENT(HealthPickup);

void FoodPickup::reflect(TypeBuilder<FoodPickup>& t) {
  t.field("removeOnUse", &FoodPickup::removeOnUse);
  t.field("reticleTexture", &FoodPickup::reticleTexture);
  t.field("pickupSound", &FoodPickup::pickupSound);
  t.field("fullSound", &FoodPickup::fullSound);
  t.method("PickUpItem", &FoodPickup::PickUpItem);
}
AH_REGISTER_COMPONENT(FoodPickup);

void DrinkPickup::reflect(TypeBuilder<DrinkPickup>& t) {
  t.field("healAmt", &DrinkPickup::healAmt);
  t.field("thirstAmt", &DrinkPickup::thirstAmt);
  t.field("removeOnUse", &DrinkPickup::removeOnUse);
  t.field("reticleTexture", &DrinkPickup::reticleTexture);
  t.field("sound", &DrinkPickup::sound);
  t.method("PickUpItem", &DrinkPickup::PickUpItem);
}
AH_REGISTER_COMPONENT(DrinkPickup);

void ItemTrap::reflect(TypeBuilder<ItemTrap>& t) {
  t.field("trapObject", &ItemTrap::trapObject);
  t.field("damage", &ItemTrap::damage);
  t.field("once", &ItemTrap::once);
  t.field("sprung", &ItemTrap::sprung);
  t.field("sound", &ItemTrap::sound);
  t.method("PickUpItem", &ItemTrap::PickUpItem);
  t.method("ActivateObject", &ItemTrap::ActivateObject);
}
AH_REGISTER_COMPONENT(ItemTrap);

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
  if (!inv->giveWeapon(weaponNumber, ammo, &dropped)) return;
  playAt(*this, this->sound);
  if (dropped >= 0) {
    // Swapped: what was in hand now lies here.
    weaponNumber = dropped;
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
  if (p && p->hungerOn()) {
    playAt(*this, fullSound);
    return;
  }
  playAt(*this, pickupSound, 0.75f);
  if (removeOnUse) {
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
  sprung = true;
  playAt(*this, this->sound);
  if (trapObject) trapObject->setActive(true);
  if (damage > 0.0f) {
    auto* cam = CameraController::main();
    if (cam && cam->playerObj) {
      if (auto* r = cam->playerObj->getComponent<PlayerDamageReceiver>()) r->ApplyDamage(damage, nullptr, false);
    }
  }
}

}  // namespace ah
