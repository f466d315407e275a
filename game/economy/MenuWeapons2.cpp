#include "game/economy/MenuWeapons2.h"

namespace ah {

using W = MenuWeapons2;

const W::Choice W::kChoices[5] = {
    {"Knife", "Weapon2", 1, "Loading"},    {"Bow", "Weapon2", 8, "Loading"},
    {"Katana", "Weapon2", 9, "Loading"},   {"Grenade", "Weapon2", 10, "Loading"},
    {"Shield", "Weapon2", 13, "Loading"},
};

const W::Upgrade W::kUpgrades[7] = {
    {"KnifeDamage", "KnifeDamage", 99, 100, 5, &W::KnifeDamageText},
    {"BowAmmo", "BowAmmo", 999, 100, 10, &W::BowAmmoText},
    {"BowDamage", "BowDamage", 99, 300, 5, &W::BowDamageText},
    {"KatanaDamage", "KatanaDamage", 99, 500, 5, &W::KatanaDamageText},
    {"GrenadeAmmo", "GrenadeAmmo", 999, 200, 1, &W::GrenadeAmmoText},
    {"GrenadeDamage", "GrenadeDamage", 99, 600, 5, &W::GrenadeDamageText},
    {"ShieldDamage", "ShieldDamage", 99, 900, 5, &W::ShieldDamageText},
};

const W::Purchase W::kPurchases[5] = {
    {"BuyBow", "Bow", 2000, &W::Bowlock},
    {"BuyKatana", "Katana", 4000, &W::Katanalock},
    {"BuyGrenade", "Grenade", 8000, &W::Grenadelock},
    {"BuyShield", "Shield", 12000, &W::Shieldlock},
    {"BuySoldier", "Soldier", 10000, nullptr},
};

void MenuWeapons2::reflect(TypeBuilder<MenuWeapons2>& t) {
  reflectShop(t);
  t.field("KnifeDamageText", &W::KnifeDamageText);
  t.field("BowAmmoText", &W::BowAmmoText);
  t.field("BowDamageText", &W::BowDamageText);
  t.field("KatanaDamageText", &W::KatanaDamageText);
  t.field("GrenadeAmmoText", &W::GrenadeAmmoText);
  t.field("GrenadeDamageText", &W::GrenadeDamageText);
  t.field("ShieldDamageText", &W::ShieldDamageText);
  t.field("Bowlock", &W::Bowlock);
  t.field("Katanalock", &W::Katanalock);
  t.field("Grenadelock", &W::Grenadelock);
  t.field("Shieldlock", &W::Shieldlock);
}
AH_REGISTER_COMPONENT(MenuWeapons2);

}  // namespace ah
