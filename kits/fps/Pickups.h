#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class PlayerHooks;

// The kit's pickups answer "PickUpItem" (sent upwards from the collider the use ray hit; the
// object is tagged "Usable"). Sounds play at the pickup's place and outlive it.

// Adds its weapon to the inventory (or its rounds when the weapon is owned). With full hands it
// swaps: the weapon in hand goes and this pickup becomes that weapon's.
class WeaponPickup : public Behaviour {
  AH_COMPONENT(WeaponPickup, Behaviour)

 public:
  int weaponNumber = 0;
  int ammo = 0;
  bool removeOnUse = true;
  std::string reticleTexture;
  std::shared_ptr<AudioClip> sound;

  void PickUpItem();
  void DestroyAfter(float seconds);
};

// Heals the player by healAmt.
class HealthPickup : public Behaviour {
  AH_COMPONENT(HealthPickup, Behaviour)

 public:
  float healAmt = 25.0f;
  bool removeOnUse = true;
  std::string reticleTexture;
  std::shared_ptr<AudioClip> sound;

  void PickUpItem();
};

// The page: with hunger off it sounds (volume 0.75), and when removed on use stores "Page" = 1
// and goes; with hunger on it only plays its "full" sound.
class FoodPickup : public Behaviour {
  AH_COMPONENT(FoodPickup, Behaviour)

 public:
  bool removeOnUse = true;
  std::string reticleTexture;
  std::shared_ptr<AudioClip> pickupSound, fullSound;

  void PickUpItem();
};

// Changes thirst by thirstAmt and heals by healAmt.
class DrinkPickup : public Behaviour {
  AH_COMPONENT(DrinkPickup, Behaviour)

 public:
  float healAmt = 5.0f;
  float thirstAmt = -30.0f;
  bool removeOnUse = true;
  std::string reticleTexture;
  std::shared_ptr<AudioClip> sound;

  void PickUpItem();
};

// A usable object that springs on "ActivateObject": its sound, its trap object switched on and
// the player hurt by damage. The "PickUpItem" just before it is ignored.
class ItemTrap : public Behaviour {
  AH_COMPONENT(ItemTrap, Behaviour)

 public:
  Ref<GameObject> trapObject;
  float damage = 10.0f;
  bool once = true;
  bool sprung = false;
  std::shared_ptr<AudioClip> sound;

  void PickUpItem() {}
  void ActivateObject();
};

// The player's hooks through the main camera's controller, or null.
PlayerHooks* playerHooks();

}  // namespace ah
