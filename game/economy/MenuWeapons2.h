#pragma once

#include "game/economy/WeaponShop.h"

namespace ah {

// The shop's second page (scene "Weapons2"): the secondary weapon (chosen, then into the level
// through "Loading"), its upgrades, the secondary weapons for sale and the soldier companion.
class MenuWeapons2 : public Behaviour, public WeaponShopPage<MenuWeapons2> {
  AH_COMPONENT(MenuWeapons2, Behaviour)

 public:
  std::shared_ptr<AudioClip> cash;
  Ref<Text3D> GoldText;
  Ref<Text3D> KnifeDamageText, BowAmmoText, BowDamageText, KatanaDamageText, GrenadeAmmoText,
      GrenadeDamageText, ShieldDamageText;
  Ref<GameObject> Bowlock, Katanalock, Grenadelock, Shieldlock;
  Ref<GameObject> SoldierOn, SoldierOff;

  static const Choice kChoices[5];
  static const Upgrade kUpgrades[7];
  static const Purchase kPurchases[5];

  void update() override { refreshPage(); }
};

}  // namespace ah
