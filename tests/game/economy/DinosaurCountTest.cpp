/*
 * Checks the component that sets up a level from saved preferences: it hands out the bought
 * weapons with their upgrades, resets the keys of a run, sets the gold target, then counts play
 * time and styles or blanks its text. Each test writes preferences, loads the scene text through
 * Level, runs frames and reads back the weapons, the counter, the text and the preferences. Keys
 * that the level start reads must be written before the load, and keys that it resets must be
 * written after the first frame.
 */
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/PreferenceStore.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/ui/OverlayText.h"
#include "game/economy/DinosaurCount.h"
#include "kits/fps/Weapon.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

using test::TestWorld;

// The weapons of the inventory as a level sets them up, and the counter linked to them.
// Every weapon starts with 120 rounds and damage 20.
constexpr const char* kScene = R"({"objects": [
  {"name": "Weapons", "children": [
    {"name": "Flashlight", "active": false, "components": [{"type": "Weapon", "kind": "light", "ammo": 120, "damage": 20}]},
    {"name": "Knife", "components": [{"type": "Weapon", "kind": "melee", "ammo": 120, "damage": 20}]},
    {"name": "M1911", "components": [{"type": "Weapon", "ammo": 120, "damage": 20}]},
    {"name": "Shotgun", "components": [{"type": "Weapon", "ammo": 120, "damage": 20}]},
    {"name": "MP5", "components": [{"type": "Weapon", "ammo": 120, "damage": 20}]},
    {"name": "AK47", "components": [{"type": "Weapon", "ammo": 120, "damage": 20}]},
    {"name": "M4", "components": [{"type": "Weapon", "ammo": 120, "damage": 20}]},
    {"name": "Sniper", "components": [{"type": "Weapon", "ammo": 120, "damage": 20}]},
    {"name": "Katana", "components": [{"type": "Weapon", "kind": "melee", "ammo": 120, "damage": 20}]},
    {"name": "Bow", "components": [{"type": "Weapon", "kind": "projectile", "ammo": 120, "damage": 20}]},
    {"name": "Shield", "components": [{"type": "Weapon", "kind": "shield", "ammo": 120, "damage": 20}]},
    {"name": "FragGrenade", "components": [{"type": "Weapon", "kind": "thrown", "ammo": 120, "damage": 20}]}
  ]},
  {"name": "counter", "position": [0, 0, 1], "components": [
    {"type": "OverlayText", "text": "TIME: 05:00"},
    {"type": "DinosaurCount", "textColor": [0.5, 0.25, 1, 1],
     "Flashlight": "Weapons/Flashlight", "Knife": "Weapons/Knife", "M1911": "Weapons/M1911",
     "Shotgun": "Weapons/Shotgun", "MP5": "Weapons/MP5", "AK47": "Weapons/AK47", "MP4": "Weapons/M4",
     "Sniper": "Weapons/Sniper", "Katana": "Weapons/Katana", "Bow": "Weapons/Bow",
     "Shield": "Weapons/Shield", "FragGrenade": "Weapons/FragGrenade"}
  ]}
]})";

// Object names as in the scene, used to build paths under "Weapons". The M4 is listed by its
// object name, although the counter's field for it is MP4.
const char* const kWeapons[] = {"Flashlight", "Knife",  "M1911", "Shotgun", "MP5",    "AK47",
                                "M4",         "Sniper", "Katana", "Bow",    "Shield", "FragGrenade"};

// Loading is a separate step from construction, so a test can write preferences in between. The
// screen size is fixed here because the text's font size and offset are worked out from it.
struct Level {
  ScopedPrefs store;
  TestWorld w;
  Level() { Screen::setSize(1280, 720); }
  bool load() { return w.loadSceneText(kScene, "mansion"); }
  // Follows the path and component without a check, so the scene must be loaded and the name must
  // be one of kWeapons.
  Weapon& weapon(const std::string& name) {
    return *w->findPath("Weapons/" + name)->getComponent<Weapon>();
  }
  DinosaurCount& counter() { return *w->find("counter")->getComponent<DinosaurCount>(); }
  OverlayText& text() { return *w->find("counter")->getComponent<OverlayText>(); }
};

// Upgrades are added to the scene's 120 rounds and 20 damage: MP5Ammo 60 and MP5Damage 5 give 180
// and 25. The primary comes from Weapon and the secondary from Weapon2, and the flashlight is
// owned only when neither takes its place. KnifeAmmo 50 changes nothing, so the knife keeps 120
// rounds, and a negative M1911Damage of -4 lowers the damage to 16.
TEST(DinosaurCount, EquipsTheBoughtWeaponsWithTheirUpgradesWhenTheLevelIsMade) {
  struct Owned {
    const char* weapon;
    int ammo, damage;
  };
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, int>> keys;
    std::vector<Owned> owned;  // every other weapon stays as the scene set it, not owned
  };
  const Case cases[] = {
      {"the MP5 with both upgrades",
       {{"Weapon", 4}, {"MP5Ammo", 60}, {"MP5Damage", 5}},
       {{"MP5", 180, 25}}},
      {"an empty store gives the flashlight alone", {}, {{"Flashlight", 120, 20}}},
      {"the shield takes the flashlight's place",
       {{"Weapon", 0}, {"Weapon2", 13}, {"ShieldDamage", 7}},
       {{"Shield", 120, 27}}},
      {"the M4's keys reach the object linked as MP4",
       {{"Weapon", 6}, {"M4Ammo", 10}, {"M4Damage", 1}, {"Weapon2", 1}, {"KnifeDamage", 3},
        {"KnifeAmmo", 50}},
       {{"M4", 130, 21}, {"Knife", 120, 23}}},
      {"a secondary beside a primary",
       {{"Weapon", 7}, {"SniperAmmo", 4}, {"Weapon2", 8}, {"BowAmmo", 6}, {"BowDamage", 2}},
       {{"Sniper", 124, 20}, {"Bow", 126, 22}}},
      {"the grenade and katana rows", {{"Weapon", 3}, {"Weapon2", 10}, {"GrenadeAmmo", 2}},
       {{"Shotgun", 120, 20}, {"FragGrenade", 122, 20}}},
      {"the katana has no ammunition key", {{"Weapon", 5}, {"Weapon2", 9}, {"KatanaDamage", 9}},
       {{"AK47", 120, 20}, {"Katana", 120, 29}}},
      {"weapon 1 and numbers past 7 give no primary, and no flashlight either",
       {{"Weapon", 1}, {"Weapon2", 2}},
       {}},
      {"the M1911", {{"Weapon", 2}, {"M1911Damage", -4}}, {{"M1911", 120, 16}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Level l;
    // Written before the load, since the weapons are handed out while the level starts.
    for (const auto& [key, value] : c.keys) prefs().setInt(key, value);
    ASSERT_TRUE(l.load()) << l.w.lastError();
    l.w.frame();
    for (const char* name : kWeapons) {
      SCOPED_TRACE(name);
      // Stays null for a weapon the case doesn't list. That weapon must then be unowned with its
      // scene values, which catches an upgrade that lands on the wrong one.
      const Owned* expected = nullptr;
      for (const Owned& o : c.owned) {
        if (std::string(o.weapon) == name) expected = &o;
      }
      Weapon& w = l.weapon(name);
      EXPECT_EQ(w.owned, expected != nullptr);
      EXPECT_EQ(w.ammo, expected ? expected->ammo : 120);
      EXPECT_EQ(w.damage, expected ? expected->damage : 20);
    }
  }
}

// The target grows by 200 for each level from a base of 500: level 3 gives 500 + 3 x 200 = 1100,
// and level 40 gives 8500.
TEST(DinosaurCount, LevelStartResetsTheRunKeysAndSetsTheGoldTarget) {
  struct Case {
    int level;
    int gold;
  };
  for (const Case& c : {Case{3, 1100}, Case{0, 500}, Case{1, 700}, Case{40, 8500}}) {
    Level l;
    prefs().setInt("Level", c.level);
    // An odd amount that is no level's target, so the check passes only if the start overwrites
    // it. The run keys below are likewise given values other than 0, to show that they are reset.
    prefs().setInt("Gold", 123456);
    prefs().setInt("ExitMenu", 1);
    prefs().setInt("GoldLevel", 77);
    prefs().setInt("EndLevel", 1);
    prefs().setInt("Map", 2);
    // Weapon 0 would give the flashlight, but 13 in Weapon2 is the shield, which takes its place.
    // The scene has the flashlight object inactive, so finding it active later shows that the
    // counter switched it on.
    prefs().setInt("Weapon", 0);
    prefs().setInt("Weapon2", 13);
    ASSERT_TRUE(l.load()) << l.w.lastError();
    l.w.frame();
    EXPECT_EQ(prefs().getInt("Gold"), c.gold) << "level " << c.level;
    EXPECT_EQ(prefs().getInt("ExitMenu"), 0);
    EXPECT_EQ(prefs().getInt("GoldLevel"), 0);
    EXPECT_EQ(prefs().getInt("EndLevel"), 0);
    DinosaurCount& d = l.counter();
    EXPECT_EQ(d.DinoCount, 300);
    EXPECT_EQ(d.Map, 2);
    EXPECT_EQ(d.Level, c.level);
    EXPECT_EQ(d.Weapon2, 13);
    EXPECT_FLOAT_EQ(d.horizontalOffsetAmt, 0.95f);
    EXPECT_FLOAT_EQ(d.verticalOffsetAmt, 0.075f);
    // 0.032 x 720 = 23.04.
    EXPECT_EQ(l.text().fontSize, 23);
    EXPECT_EQ(d.oldWidth, 1280);
    // The flashlight object is switched on even when the shield took its place.
    EXPECT_TRUE(l.w->findPath("Weapons/Flashlight")->activeSelf());
    EXPECT_FALSE(l.weapon("Flashlight").owned);
  }
}

// The time goes on counting in each case, blanked or not. The text is emptied when FREEMODE is
// exactly 1 or EndLevel is set; 85 counts as normal play.
TEST(DinosaurCount, CountsScaledTimeAndBlanksItsTextInFreeModeOrAfterTheEnd) {
  struct Case {
    const char* what;
    int freeMode, endLevelLater;
    bool blanked;
  };
  const Case cases[] = {
      {"normal play keeps the text", 0, 0, false},
      {"free mode", 1, 0, true},
      {"the level has ended", 0, 1, true},
      {"ended in free mode", 1, 1, true},
      {"a free-mode value other than 1", 85, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Level l;
    prefs().setInt("FREEMODE", c.freeMode);
    ASSERT_TRUE(l.load()) << l.w.lastError();
    l.w.frame();
    // Written after the first frame because the level start sets EndLevel back to 0 and would wipe
    // an earlier value.
    prefs().setInt("EndLevel", c.endLevelLater);
    // Resized after the first frame, so the checks below can tell styling for the new screen from
    // what was set at the start. The offset becomes 0.95 x 800 = 760 across and 0.075 x 600 = 45
    // down.
    Screen::setSize(800, 600);
    l.w.frames(59);
    // One frame ran before the resize and 59 after, 60 in all. The tolerance allows for rounding
    // as the float adds up.
    EXPECT_NEAR(l.counter().Timepositive, 60 * l.w.frameTime(), 1e-4);
    EXPECT_EQ(l.text().text.empty(), c.blanked);
    if (c.blanked) {
      // Restyled for the screen as it is now.
      EXPECT_EQ(l.text().color, (Color{0.5f, 0.25f, 1, 1}));
      EXPECT_EQ(l.text().pixelOffset, Vec2(0.95f * 800, 0.075f * 600));
      EXPECT_EQ(l.text().fontSize, 19);  // 0.032 x 600 = 19.2
      EXPECT_EQ(l.counter().oldWidth, 800);
    }
  }
}

// At scale 0 the time must not move at all, so it is compared exactly. At scale 0.5 two frames add
// up to one full frame time, which shows that the count follows scaled time and picks up where it
// stopped.
TEST(DinosaurCount, StandsStillWhileTheGameIsPaused) {
  Level l;
  ASSERT_TRUE(l.load()) << l.w.lastError();
  l.w.frames(10);
  const float before = l.counter().Timepositive;
  Time::setTimeScale(0);
  l.w.frames(30);
  EXPECT_EQ(l.counter().Timepositive, before);
  Time::setTimeScale(0.5f);
  l.w.frames(2);
  EXPECT_NEAR(l.counter().Timepositive, before + l.w.frameTime(), 1e-5);
}

}  // namespace
}  // namespace ah
