/*
 * Describes the second shop page in the same three tables as the first, this time for the weapon
 * stored under "Weapon2". Its choices lead to "Loading" instead of another shop page.
 */
#include "game/economy/MenuWeapons2.h"

namespace ah {

using W = MenuWeapons2;

// The numbers match the "Weapon2" cases in DinosaurCount::awake(), so the gaps between them
// matter: the shield must stay 13, which also decides whether the flashlight is given.
const W::Choice W::kChoices[5] = {
    {"Knife", "Weapon2", 1, "Loading"},    {"Bow", "Weapon2", 8, "Loading"},
    {"Katana", "Weapon2", 9, "Loading"},   {"Grenade", "Weapon2", 10, "Loading"},
    {"Shield", "Weapon2", 13, "Loading"},
};

// Knife, katana and shield have a damage row alone, matching the empty ammo keys they are equipped
// with. The Grenade keys feed the FragGrenade object.
const W::Upgrade W::kUpgrades[7] = {
    {"KnifeDamage", "KnifeDamage", 99, 100, 5, &W::KnifeDamageText},
    {"BowAmmo", "BowAmmo", 999, 100, 10, &W::BowAmmoText},
    {"BowDamage", "BowDamage", 99, 300, 5, &W::BowDamageText},
    {"KatanaDamage", "KatanaDamage", 99, 500, 5, &W::KatanaDamageText},
    {"GrenadeAmmo", "GrenadeAmmo", 999, 200, 1, &W::GrenadeAmmoText},
    {"GrenadeDamage", "GrenadeDamage", 99, 600, 5, &W::GrenadeDamageText},
    {"ShieldDamage", "ShieldDamage", 99, 900, 5, &W::ShieldDamageText},
};

// The knife can be chosen but has no row here. The soldier's row equals the one on the first page,
// so a change to either belongs in both.
const W::Purchase W::kPurchases[5] = {
    {"BuyBow", "Bow", 2000, &W::Bowlock},
    {"BuyKatana", "Katana", 4000, &W::Katanalock},
    {"BuyGrenade", "Grenade", 8000, &W::Grenadelock},
    {"BuyShield", "Shield", 12000, &W::Shieldlock},
    {"BuySoldier", "Soldier", 10000, nullptr},
};

AH_REFLECT(MenuWeapons2) {
  reflectShop(t);
  t.field(AH_FIELD(KnifeDamageText));
  t.field(AH_FIELD(BowAmmoText));
  t.field(AH_FIELD(BowDamageText));
  t.field(AH_FIELD(KatanaDamageText));
  t.field(AH_FIELD(GrenadeAmmoText));
  t.field(AH_FIELD(GrenadeDamageText));
  t.field(AH_FIELD(ShieldDamageText));
  t.field(AH_FIELD(Bowlock));
  t.field(AH_FIELD(Katanalock));
  t.field(AH_FIELD(Grenadelock));
  t.field(AH_FIELD(Shieldlock));
}

}  // namespace ah
