#include "game/economy/DinosaurCount.h"

#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/ui/OverlayText.h"
#include "kits/fps/Weapon.h"

namespace ah {

void DinosaurCount::reflect(TypeBuilder<DinosaurCount>& t) {
  t.field("Timepositive", &DinosaurCount::Timepositive);
  t.field("DinoCount", &DinosaurCount::DinoCount);
  t.field("Map", &DinosaurCount::Map);
  t.field("Level", &DinosaurCount::Level);
  t.field("Weapon", &DinosaurCount::Weapon);
  t.field("Weapon2", &DinosaurCount::Weapon2);
  t.field("Flashlight", &DinosaurCount::Flashlight);
  t.field("Knife", &DinosaurCount::Knife);
  t.field("M1911", &DinosaurCount::M1911);
  t.field("Shotgun", &DinosaurCount::Shotgun);
  t.field("MP5", &DinosaurCount::MP5);
  t.field("AK47", &DinosaurCount::AK47);
  t.field("MP4", &DinosaurCount::MP4);
  t.field("Sniper", &DinosaurCount::Sniper);
  t.field("Katana", &DinosaurCount::Katana);
  t.field("Bow", &DinosaurCount::Bow);
  t.field("Shield", &DinosaurCount::Shield);
  t.field("FragGrenade", &DinosaurCount::FragGrenade);
  t.field("textColor", &DinosaurCount::textColor);
  t.field("horizontalOffset", &DinosaurCount::horizontalOffset);
  t.field("verticalOffset", &DinosaurCount::verticalOffset);
  t.field("horizontalOffsetAmt", &DinosaurCount::horizontalOffsetAmt);
  t.field("verticalOffsetAmt", &DinosaurCount::verticalOffsetAmt);
  t.field("fontScale", &DinosaurCount::fontScale);
  t.field("guiTextComponent", &DinosaurCount::guiTextComponent);
  t.field("oldWidth", &DinosaurCount::oldWidth);
  t.field("qualitylevel", &DinosaurCount::qualitylevel);
  t.field("lose", &DinosaurCount::lose);
  t.field("win", &DinosaurCount::win);
  t.field("begin", &DinosaurCount::begin);
  t.field("freemode", &DinosaurCount::freemode);
  t.field("Unarmed", &DinosaurCount::Unarmed);
  t.field("FragGrenade2", &DinosaurCount::FragGrenade2);
  t.field("FragGrenade3", &DinosaurCount::FragGrenade3);
  t.field("Baseball", &DinosaurCount::Baseball);
}
AH_REGISTER_COMPONENT(DinosaurCount);

namespace {

// Marks the weapon on `object` owned and adds the bought upgrades to what the scene gave it.
// An empty key name means the weapon has no such upgrade.
void equip(const Ref<GameObject>& object, std::string_view ammoKey, std::string_view damageKey) {
  if (!object) return;
  auto* weapon = object->getComponent<ah::Weapon>();
  if (!weapon) return;
  weapon->owned = true;
  if (!ammoKey.empty()) weapon->ammo += prefs().getInt(ammoKey);
  if (!damageKey.empty()) weapon->damage += prefs().getInt(damageKey);
}

}  // namespace

void DinosaurCount::awake() {
  const int primary = prefs().getInt("Weapon");
  const int secondary = prefs().getInt("Weapon2");
  switch (primary) {
    case 2: equip(M1911, "M1911Ammo", "M1911Damage"); break;
    case 3: equip(Shotgun, "ShotgunAmmo", "ShotgunDamage"); break;
    case 4: equip(MP5, "MP5Ammo", "MP5Damage"); break;
    case 5: equip(AK47, "AK47Ammo", "AK47Damage"); break;
    case 6: equip(MP4, "M4Ammo", "M4Damage"); break;
    case 7: equip(Sniper, "SniperAmmo", "SniperDamage"); break;
    default: break;
  }
  switch (secondary) {
    case 1: equip(Knife, "", "KnifeDamage"); break;
    case 8: equip(Bow, "BowAmmo", "BowDamage"); break;
    case 9: equip(Katana, "", "KatanaDamage"); break;
    case 10: equip(FragGrenade, "GrenadeAmmo", "GrenadeDamage"); break;
    case 13: equip(Shield, "", "ShieldDamage"); break;
    default: break;
  }
  // The shield takes the hand the flashlight would have.
  if (secondary != 13 && primary == 0) equip(Flashlight, "", "");
}

void DinosaurCount::start() {
  prefs().setInt("ExitMenu", 0);
  prefs().setInt("GoldLevel", 0);
  prefs().setInt("EndLevel", 0);
  prefs().setInt("Gold", prefs().getInt("Level") * 200 + 500);
  DinoCount = 300;
  Map = prefs().getInt("Map");
  Level = prefs().getInt("Level");
  Weapon = prefs().getInt("Weapon");
  Weapon2 = prefs().getInt("Weapon2");
  horizontalOffsetAmt = horizontalOffset;
  verticalOffsetAmt = verticalOffset;
  guiTextComponent = Ref<OverlayText>(getComponent<OverlayText>());
  if (guiTextComponent) {
    guiTextComponent->fontSize = roundHalfEven(fontScale * static_cast<float>(Screen::height()));
  }
  oldWidth = static_cast<float>(Screen::width());
  if (Flashlight) Flashlight->setActive(true);
}

void DinosaurCount::update() {
  Timepositive += Time::deltaTime();
  const int endLevel = prefs().getInt("EndLevel");
  if ((endLevel == 0 && prefs().getInt("FREEMODE") == 1) || endLevel == 1) {
    if (guiTextComponent) guiTextComponent->text.clear();
    restyle();
  }
}

void DinosaurCount::restyle() {
  const float w = static_cast<float>(Screen::width());
  const float h = static_cast<float>(Screen::height());
  if (guiTextComponent) {
    guiTextComponent->color = textColor;
    guiTextComponent->pixelOffset = Vec2(horizontalOffsetAmt * w, verticalOffsetAmt * h);
    guiTextComponent->fontSize = roundHalfEven(fontScale * h);
  }
  oldWidth = w;
}

}  // namespace ah
