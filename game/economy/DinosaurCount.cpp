/*
 * Turns stored weapon choices into owned weapons, sets up the store for a new level and times the
 * level. The preference store is the link to the shop and the score displays: awake() reads the
 * chosen weapons and their upgrades, and start() then resets the level's score and target.
 * update() adds up the time and, in free mode or after the level has ended with "EndLevel" at 1,
 * blanks the overlay line. restyle() relies on start() having found the text and copied the
 * offsets.
 */
#include "game/economy/DinosaurCount.h"

#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/ui/OverlayText.h"
#include "kits/fps/Weapon.h"

namespace ah {

AH_REFLECT(DinosaurCount) {
  t.field(AH_FIELD(Timepositive));
  t.field(AH_FIELD(DinoCount));
  t.field(AH_FIELD(Map));
  t.field(AH_FIELD(Level));
  t.field(AH_FIELD(Weapon));
  t.field(AH_FIELD(Weapon2));
  t.field(AH_FIELD(Flashlight));
  t.field(AH_FIELD(Knife));
  t.field(AH_FIELD(M1911));
  t.field(AH_FIELD(Shotgun));
  t.field(AH_FIELD(MP5));
  t.field(AH_FIELD(AK47));
  t.field(AH_FIELD(MP4));
  t.field(AH_FIELD(Sniper));
  t.field(AH_FIELD(Katana));
  t.field(AH_FIELD(Bow));
  t.field(AH_FIELD(Shield));
  t.field(AH_FIELD(FragGrenade));
  t.field(AH_FIELD(textColor));
  t.field(AH_FIELD(horizontalOffset));
  t.field(AH_FIELD(verticalOffset));
  t.field(AH_FIELD(horizontalOffsetAmt));
  t.field(AH_FIELD(verticalOffsetAmt));
  t.field(AH_FIELD(fontScale));
  t.field(AH_FIELD(guiTextComponent));
  t.field(AH_FIELD(oldWidth));
  t.field(AH_FIELD(qualitylevel));
  t.field(AH_FIELD(lose));
  t.field(AH_FIELD(win));
  t.field(AH_FIELD(begin));
  t.field(AH_FIELD(freemode));
  t.field(AH_FIELD(Unarmed));
  t.field(AH_FIELD(FragGrenade2));
  t.field(AH_FIELD(FragGrenade3));
  t.field(AH_FIELD(Baseball));
}

namespace {

// Marks the weapon on `object` owned and adds the bought upgrades to what the scene gave it.
// An empty key name means the weapon has no such upgrade.
void equip(const Ref<GameObject>& object, std::string_view ammoKey, std::string_view damageKey) {
  // An unassigned slot, or an object without a Weapon, is passed over quietly, so a scene may
  // leave out weapons it doesn't use.
  if (!object) return;
  auto* weapon = object->getComponent<ah::Weapon>();
  if (!weapon) return;
  weapon->owned = true;
  // Upgrades are added to the authored values, not set, so a second call on the same object would
  // count them twice. An authored 30 rounds with 20 stored gives 50.
  if (!ammoKey.empty()) weapon->ammo += prefs().getInt(ammoKey);
  if (!damageKey.empty()) weapon->damage += prefs().getInt(damageKey);
}

}  // namespace

void DinosaurCount::awake() {
  const int primary = prefs().getInt("Weapon");
  const int secondary = prefs().getInt("Weapon2");
  // The numbers are those the first shop page's choices store under "Weapon". Case 6 equips the
  // MP4 slot but reads the M4 keys, because the shop stores that weapon's upgrades under M4 names.
  // A value with no case equips no primary weapon.
  switch (primary) {
    case 2: equip(M1911, "M1911Ammo", "M1911Damage"); break;
    case 3: equip(Shotgun, "ShotgunAmmo", "ShotgunDamage"); break;
    case 4: equip(MP5, "MP5Ammo", "MP5Damage"); break;
    case 5: equip(AK47, "AK47Ammo", "AK47Damage"); break;
    case 6: equip(MP4, "M4Ammo", "M4Damage"); break;
    case 7: equip(Sniper, "SniperAmmo", "SniperDamage"); break;
    default: break;
  }
  // The second page's numbers, from "Weapon2". Knife, katana and shield pass an empty ammo key, so
  // their round count stays as authored. Case 10 fills the FragGrenade slot from the Grenade keys.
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
  // These keys outlive the scene, so values left by the last level must be cleared before update()
  // tests "EndLevel" and the popups add to "GoldLevel".
  prefs().setInt("ExitMenu", 0);
  prefs().setInt("GoldLevel", 0);
  prefs().setInt("EndLevel", 0);
  // The target replaces whatever "Gold" held and rises by 200 a level: level 0 gives 500, level 3
  // gives 3 * 200 + 500 = 1100.
  prefs().setInt("Gold", prefs().getInt("Level") * 200 + 500);
  DinoCount = 300;
  Map = prefs().getInt("Map");
  Level = prefs().getInt("Level");
  Weapon = prefs().getInt("Weapon");
  Weapon2 = prefs().getInt("Weapon2");
  // restyle() places the text by these copies, so a later change to horizontalOffset or
  // verticalOffset has no effect on it.
  horizontalOffsetAmt = horizontalOffset;
  verticalOffsetAmt = verticalOffset;
  guiTextComponent = Ref<OverlayText>(getComponent<OverlayText>());
  if (guiTextComponent) {
    guiTextComponent->fontSize = roundHalfEven(fontScale * static_cast<float>(Screen::height()));
  }
  oldWidth = static_cast<float>(Screen::width());
  // Makes the object active whatever was chosen; owning the flashlight is decided separately in
  // awake().
  if (Flashlight) Flashlight->setActive(true);
}

void DinosaurCount::update() {
  Timepositive += Time::deltaTime();
  const int endLevel = prefs().getInt("EndLevel");
  // "EndLevel" is read once so both halves of the test see the same value. With it at 0 only free
  // mode blanks the line, at 1 any mode does, and other values leave the text alone.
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
    // Offsets are shares of the screen, turned into pixels here: with 0.95 and 0.075 on a 1280 by
    // 720 screen the text sits at (1216, 54).
    guiTextComponent->pixelOffset = Vec2(horizontalOffsetAmt * w, verticalOffsetAmt * h);
    guiTextComponent->fontSize = roundHalfEven(fontScale * h);
  }
  oldWidth = w;
}

}  // namespace ah
