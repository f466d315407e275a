#pragma once

#include "game/economy/WeaponShop.h"

namespace ah {

// The shop's first page: the primary weapon (chosen, then on to "Weapons2"), its upgrades, the
// primary weapons for sale and the soldier companion.
class MenuWeapons : public Behaviour, public WeaponShopPage<MenuWeapons> {
  AH_COMPONENT(MenuWeapons, Behaviour)

 public:
  std::shared_ptr<AudioClip> cash;
  Ref<Text3D> GoldText;
  Ref<Text3D> M1911AmmoText, M1911DamageText, ShotgunAmmoText, ShotgunDamageText, MP5AmmoText,
      MP5DamageText, AK47AmmoText, AK47DamageText, M4AmmoText, M4DamageText, SniperAmmoText,
      SniperDamageText;
  Ref<GameObject> Shotgunlock, MP5lock, AK47lock, M4lock, Sniperlock;
  Ref<GameObject> SoldierOn, SoldierOff;

  static const Choice kChoices[6];
  static const Upgrade kUpgrades[12];
  static const Purchase kPurchases[6];

  void update() override { refreshPage(); }
};

}  // namespace ah
