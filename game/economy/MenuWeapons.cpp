/*
 * Describes the first shop page as three tables that WeaponShopPage<MenuWeapons> works from, with
 * update() calling refreshPage() each frame. Adding a row also means changing the array size in
 * the header.
 */
#include "game/economy/MenuWeapons.h"

namespace ah {

using W = MenuWeapons;

// The numbers must agree with the "Weapon" cases in DinosaurCount::awake(): choosing the Shotgun
// stores 3, and case 3 equips it. KillPopup uses the same number as an index into weaponOrder.
const W::Choice W::kChoices[6] = {
    {"M1911", "Weapon", 2, "Weapons2"}, {"Shotgun", "Weapon", 3, "Weapons2"},
    {"MP5", "Weapon", 4, "Weapons2"},   {"AK47", "Weapon", 5, "Weapons2"},
    {"M4", "Weapon", 6, "Weapons2"},    {"Sniper", "Weapon", 7, "Weapons2"},
};

// DinosaurCount::awake() reads these keys by the same spelling, so a key renamed only here would
// no longer reach the weapon in the level. The last column points to a member, which lets one
// static table serve whichever page object is in the scene.
const W::Upgrade W::kUpgrades[12] = {
    {"M1911Ammo", "M1911Ammo", 999, 100, 10, &W::M1911AmmoText},
    {"M1911Damage", "M1911Damage", 499, 200, 5, &W::M1911DamageText},
    {"ShotgunAmmo", "ShotgunAmmo", 999, 200, 10, &W::ShotgunAmmoText},
    {"ShotgunDamage", "ShotgunDamage", 499, 300, 5, &W::ShotgunDamageText},
    {"MP5Ammo", "MP5Ammo", 999, 400, 10, &W::MP5AmmoText},
    {"MP5Damage", "MP5Damage", 499, 500, 5, &W::MP5DamageText},
    {"AK47Ammo", "AK47Ammo", 999, 600, 10, &W::AK47AmmoText},
    {"AK47Damage", "AK47Damage", 499, 700, 5, &W::AK47DamageText},
    {"M4Ammo", "M4Ammo", 999, 800, 10, &W::M4AmmoText},
    {"M4Damage", "M4Damage", 499, 900, 5, &W::M4DamageText},
    {"SniperAmmo", "SniperAmmo", 999, 800, 5, &W::SniperAmmoText},
    {"SniperDamage", "SniperDamage", 499, 900, 2, &W::SniperDamageText},
};

// The M1911 has no row here although it can be chosen. The soldier has no lock object, hence the
// null pointer.
const W::Purchase W::kPurchases[6] = {
    {"BuyShotgun", "Shotgun", 2000, &W::Shotgunlock}, {"BuyMP5", "MP5", 4000, &W::MP5lock},
    {"BuyAK47", "AK47", 6000, &W::AK47lock},          {"BuyM4", "M4", 8000, &W::M4lock},
    {"BuySniper", "Sniper", 15000, &W::Sniperlock},   {"BuySoldier", "Soldier", 10000, nullptr},
};

AH_REFLECT(MenuWeapons) {
  reflectShop(t);
  t.field(AH_FIELD(M1911AmmoText));
  t.field(AH_FIELD(M1911DamageText));
  t.field(AH_FIELD(ShotgunAmmoText));
  t.field(AH_FIELD(ShotgunDamageText));
  t.field(AH_FIELD(MP5AmmoText));
  t.field(AH_FIELD(MP5DamageText));
  t.field(AH_FIELD(AK47AmmoText));
  t.field(AH_FIELD(AK47DamageText));
  t.field(AH_FIELD(M4AmmoText));
  t.field(AH_FIELD(M4DamageText));
  t.field(AH_FIELD(SniperAmmoText));
  t.field(AH_FIELD(SniperDamageText));
  t.field(AH_FIELD(Shotgunlock));
  t.field(AH_FIELD(MP5lock));
  t.field(AH_FIELD(AK47lock));
  t.field(AH_FIELD(M4lock));
  t.field(AH_FIELD(Sniperlock));
}

}  // namespace ah
