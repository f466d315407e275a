/*
 * Presses the buttons of the two shop pages by method name and checks the gold, preferences,
 * texts, locks, scene changes and till sounds that follow. Shop puts both pages into one scene, so
 * that a purchase made on one can be seen on the other. press finds the page that owns a method,
 * calls it and runs a frame, after which the pages' texts and locks show the new preferences. The
 * preferences are the state the pages share, and since every Shop opens its own scope for them,
 * Gold has to be set after the Shop is built.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Text3D.h"
#include "game/economy/MenuWeapons.h"
#include "game/economy/MenuWeapons2.h"
#include "tests/game/flow/FlowFixture.h"

namespace ah::test {
namespace {

// Both shop pages side by side, every text and lock linked, with the till's sound on each.
struct Shop {
  // Comes before the world so that the pages start on the scoped preferences, and is destroyed
  // after it.
  ScopedPrefs store;
  // The scenes that choosing a weapon leads to: the second page from the first, Loading from the
  // second.
  StubContent stubs{"Weapons2", "Loading"};
  TestWorld w;
  MenuWeapons* page1 = nullptr;
  MenuWeapons2* page2 = nullptr;

  // Objects carry their page as a prefix while the fields of the components do not, because both
  // pages have a GoldText, a SoldierOn and a SoldierOff. For the first page the link reads
  // "GoldText": "P1GoldText".
  Shop() {
    // Each name serves twice, as a field of the page and, behind the prefix, as the name of the
    // object it links to.
    const char* texts1[] = {"M1911AmmoText", "M1911DamageText", "ShotgunAmmoText", "ShotgunDamageText",
                            "MP5AmmoText",   "MP5DamageText",   "AK47AmmoText",    "AK47DamageText",
                            "M4AmmoText",    "M4DamageText",    "SniperAmmoText",  "SniperDamageText"};
    const char* locks1[] = {"Shotgunlock", "MP5lock", "AK47lock", "M4lock", "Sniperlock"};
    const char* texts2[] = {"KnifeDamageText",  "BowAmmoText",       "BowDamageText",   "KatanaDamageText",
                            "GrenadeAmmoText",  "GrenadeDamageText", "ShieldDamageText"};
    const char* locks2[] = {"Bowlock", "Katanalock", "Grenadelock", "Shieldlock"};
    std::string objects, links1, links2;
    // The object ends in a comma because Page1 follows the list in the scene; the link begins with
    // one because it follows the component's "type". The same holds for the lambda below, which
    // makes bare objects without a text.
    auto text = [&](const char* name, const char* page, std::string& links) {
      objects += fmt::format(R"({{"name": "{}{}", "components": [{{"type": "Text3D"}}]}},)", page, name);
      links += fmt::format(R"(, "{}": "{}{}")", name, page, name);
    };
    auto object = [&](const char* name, const char* page, std::string& links) {
      objects += fmt::format(R"({{"name": "{}{}"}},)", page, name);
      links += fmt::format(R"(, "{}": "{}{}")", name, page, name);
    };
    for (const char* page : {"P1", "P2"}) {
      // The second character of "P1" or "P2" picks the string that collects that page's links.
      std::string& links = page[1] == '1' ? links1 : links2;
      text("GoldText", page, links);
      object("SoldierOn", page, links);
      object("SoldierOff", page, links);
    }
    for (const char* n : texts1) text(n, "P1", links1);
    for (const char* n : locks1) object(n, "P1", links1);
    for (const char* n : texts2) text(n, "P2", links2);
    for (const char* n : locks2) object(n, "P2", links2);
    // playOnAwake is off so that the sources do not play by themselves as the scene starts.
    const std::string scene = fmt::format(R"({{"objects": [{}
      {{"name": "Page1", "components": [{{"type": "AudioSource", "playOnAwake": false}},
        {{"type": "MenuWeapons"{}}}]}},
      {{"name": "Page2", "components": [{{"type": "AudioSource", "playOnAwake": false}},
        {{"type": "MenuWeapons2"{}}}]}}]}})",
                                          objects, links1, links2);
    EXPECT_TRUE(w.loadSceneText(scene, "shop-test")) << w.lastError();
    page1 = w->find("Page1")->getComponent<MenuWeapons>();
    page2 = w->find("Page2")->getComponent<MenuWeapons2>();
    // The clip's name is what tills() looks for in the journal, so the two must stay the same.
    const auto cash = AudioClip::fromSamples("cash", std::vector<int16_t>(800, 1000), 1, 8000);
    page1->cash = cash;
    page2->cash = cash;
    w.frame();
  }
  // The second page sells the secondary weapons.
  static bool onSecondPage(std::string_view op) {
    if (op.starts_with("Buy")) op.remove_prefix(3);
    for (std::string_view w : {"Knife", "Bow", "Katana", "Grenade", "Shield"}) {
      if (op.starts_with(w)) return true;
    }
    return false;
  }
  Component& pageOf(const std::string& op) {
    // Both sides are cast to the base class because the two pages are unrelated types to the
    // conditional operator.
    return onSecondPage(op) ? static_cast<Component&>(*page2) : static_cast<Component&>(*page1);
  }
  void press(const std::string& op) {
    // A failed ASSERT leaves press but not the test that called it, so the checks after it still
    // run.
    ASSERT_TRUE(invokeMethod(pageOf(op), op)) << op;
    w.frame();
  }
  // Counts the sales since this Shop was built, as one shots of the till clip at full volume. The
  // count adds up over presses, so a test compares it with its total so far.
  int tills() const {
    const auto& j = const_cast<TestWorld&>(w)->system<AudioSystem>().journal();
    return static_cast<int>(std::count_if(j.begin(), j.end(), [](const AudioJournalEntry& e) {
      return e.event == AudioEvent::OneShot && e.clip == "cash" && e.volume == 1.0f;
    }));
  }
  // Takes the full name with its page prefix, such as "P2GoldText".
  std::string text(const std::string& name) {
    return w->find(name)->getComponent<Text3D>()->text;
  }
  bool active(const std::string& name) { return w->find(name)->activeSelf(); }
  std::string scene() { return w->activeScene().name; }
};

// The first page stores under "Weapon" and goes on to the second; the second stores under
// "Weapon2" and goes on to Loading. No purchase flag or gold is set beforehand.
TEST(WeaponShop, EveryChoiceStoresItsWeaponAndGoesOn) {
  const struct {
    const char* op;
    const char* key;
    int value;
    const char* scene;
  } cases[] = {
      {"M1911", "Weapon", 2, "Weapons2"}, {"Shotgun", "Weapon", 3, "Weapons2"},
      {"MP5", "Weapon", 4, "Weapons2"},   {"AK47", "Weapon", 5, "Weapons2"},
      {"M4", "Weapon", 6, "Weapons2"},    {"Sniper", "Weapon", 7, "Weapons2"},
      {"Knife", "Weapon2", 1, "Loading"}, {"Bow", "Weapon2", 8, "Loading"},
      {"Katana", "Weapon2", 9, "Loading"}, {"Grenade", "Weapon2", 10, "Loading"},
      {"Shield", "Weapon2", 13, "Loading"},
  };
  for (const auto& c : cases) {
    Shop s;
    s.press(c.op);
    EXPECT_EQ(prefs().getInt(c.key), c.value) << c.op;
    EXPECT_EQ(s.scene(), c.scene) << c.op << ": the choice does not ask whether it was bought";
  }
}

// The limit is compared with the value before the step is added, so the last purchase can
// overshoot. M1911Ammo at 999 still sells and ends at 1009; SniperDamage at 499 ends at 501.
TEST(WeaponShop, UpgradesCostTheirPriceUpToTheirLimit) {
  const struct {
    const char* op;
    int limit, price, step;
    const char* label;  // what its text starts with
  } cases[] = {
      {"M1911Ammo", 999, 100, 10, "Ammo +"},    {"M1911Damage", 499, 200, 5, "Damage +"},
      {"ShotgunAmmo", 999, 200, 10, "Ammo +"},  {"ShotgunDamage", 499, 300, 5, "Damage +"},
      {"MP5Ammo", 999, 400, 10, "Ammo +"},      {"MP5Damage", 499, 500, 5, "Damage +"},
      {"AK47Ammo", 999, 600, 10, "Ammo +"},     {"AK47Damage", 499, 700, 5, "Damage +"},
      {"M4Ammo", 999, 800, 10, "Ammo +"},       {"M4Damage", 499, 900, 5, "Damage +"},
      {"SniperAmmo", 999, 800, 5, "Ammo +"},    {"SniperDamage", 499, 900, 2, "Damage +"},
      {"KnifeDamage", 99, 100, 5, "Damage +"},  {"BowAmmo", 999, 100, 10, "Ammo +"},
      {"BowDamage", 99, 300, 5, "Damage +"},    {"KatanaDamage", 99, 500, 5, "Damage +"},
      {"GrenadeAmmo", 999, 200, 1, "Ammo +"},   {"GrenadeDamage", 99, 600, 5, "Damage +"},
      {"ShieldDamage", 99, 900, 5, "Damage +"},
  };
  for (const auto& c : cases) {
    Shop s;
    // The method's name is also the preference key and the middle of the text's name: "M1911Ammo"
    // is shown by "P1M1911AmmoText".
    const std::string key = c.op;
    // Short of the price by one: refused, silently.
    prefs().setInt("Gold", c.price - 1);
    s.press(c.op);
    EXPECT_EQ(prefs().getInt(key), 0) << c.op;
    EXPECT_EQ(s.tills(), 0) << c.op;
    // At exactly its limit it is still bought and goes past it; then refused.
    prefs().setInt(key, c.limit);
    // Twice the price, so the second press still finds enough gold and can be refused for the
    // limit alone. M1911Ammo starts with 200, pays 100 and keeps the other 100.
    prefs().setInt("Gold", 2 * c.price);
    s.press(c.op);
    EXPECT_EQ(prefs().getInt(key), c.limit + c.step) << c.op;
    EXPECT_EQ(prefs().getInt("Gold"), c.price) << c.op;
    EXPECT_EQ(s.tills(), 1) << c.op;
    s.press(c.op);
    EXPECT_EQ(prefs().getInt(key), c.limit + c.step) << c.op << ": past the limit";
    EXPECT_EQ(prefs().getInt("Gold"), c.price) << c.op;
    EXPECT_EQ(s.text((Shop::onSecondPage(c.op) ? "P2" : "P1") + key + "Text"),
              c.label + std::to_string(c.limit + c.step))
        << c.op;
  }
}

// The damage upgrade costs 200 and is refused outright. The first ammo upgrade takes 100 of the
// 150, and the 50 left do not pay for a second, so the till rings once.
TEST(WeaponShop, With150GoldTheM1911AmmoIsBoughtOnceAndItsDamageNever) {
  Shop s;
  prefs().setInt("Gold", 150);
  s.press("M1911Damage");
  EXPECT_EQ(prefs().getInt("M1911Damage"), 0);
  s.press("M1911Ammo");
  EXPECT_EQ(prefs().getInt("Gold"), 50);
  EXPECT_EQ(prefs().getInt("M1911Ammo"), 10);
  s.press("M1911Ammo");
  EXPECT_EQ(prefs().getInt("Gold"), 50);
  EXPECT_EQ(prefs().getInt("M1911Ammo"), 10);
  EXPECT_EQ(s.tills(), 1);
}

// Unlike an upgrade, a purchase sets its key to 1, and the lock object goes inactive within the
// frame that press runs.
TEST(WeaponShop, PurchasesSetTheirFlagAndLiftTheirLock) {
  const struct {
    const char* op;
    const char* key;
    int price;
    const char* lock;  // nullptr: the soldier
  } cases[] = {
      {"BuyShotgun", "Shotgun", 2000, "P1Shotgunlock"}, {"BuyMP5", "MP5", 4000, "P1MP5lock"},
      {"BuyAK47", "AK47", 6000, "P1AK47lock"},          {"BuyM4", "M4", 8000, "P1M4lock"},
      {"BuySniper", "Sniper", 15000, "P1Sniperlock"},   {"BuyBow", "Bow", 2000, "P2Bowlock"},
      {"BuyKatana", "Katana", 4000, "P2Katanalock"},    {"BuyGrenade", "Grenade", 8000, "P2Grenadelock"},
      {"BuyShield", "Shield", 12000, "P2Shieldlock"},
  };
  for (const auto& c : cases) {
    Shop s;
    prefs().setInt("Gold", c.price - 1);
    s.press(c.op);
    EXPECT_EQ(prefs().getInt(c.key), 0) << c.op;
    EXPECT_TRUE(s.active(c.lock)) << c.op << ": still locked";
    // Enough for two purchases. Gold is read after both, and 0 shows that each took the full
    // price.
    prefs().setInt("Gold", 2 * c.price);
    s.press(c.op);
    EXPECT_EQ(prefs().getInt(c.key), 1) << c.op;
    EXPECT_FALSE(s.active(c.lock)) << c.op;
    s.press(c.op);
    EXPECT_EQ(prefs().getInt("Gold"), 0) << c.op << ": buying it again costs again";
    EXPECT_EQ(s.tills(), 2) << c.op;
  }
}

// Both pages follow the same "Soldier" preference, so one frame after the purchase brings them
// into line.
TEST(WeaponShop, TheSoldierBoughtOnEitherPageShowsOnBoth) {
  for (const char* page : {"P1", "P2"}) {
    Shop s;
    prefs().setInt("Gold", 10000);
    // Called directly, because press would send "BuySoldier" to the first page in both rounds.
    invokeMethod(std::string(page) == "P1" ? static_cast<Component&>(*s.page1) : *s.page2, "BuySoldier");
    s.w.frame();
    EXPECT_EQ(prefs().getInt("Soldier"), 1) << page;
    EXPECT_EQ(prefs().getInt("Gold"), 0) << page;
    for (const char* shown : {"P1", "P2"}) {
      EXPECT_TRUE(s.active(std::string(shown) + "SoldierOn")) << "bought on " << page;
      EXPECT_FALSE(s.active(std::string(shown) + "SoldierOff")) << "bought on " << page;
    }
  }
}

// Gold is written straight to the store here, with no purchase, and one frame has to be enough for
// both pages to take it up. Negative gold is shown as 0.
TEST(WeaponShop, GoldLineNeverShowsLessThanNothing) {
  const struct {
    int gold;
    const char* shown;
  } cases[] = {{1009, "Gold: 1009"}, {1, "Gold: 1"}, {0, "Gold: 0"}, {-250, "Gold: 0"}};
  for (const auto& c : cases) {
    Shop s;
    prefs().setInt("Gold", c.gold);
    s.w.frame();
    EXPECT_EQ(s.text("P1GoldText"), c.shown);
    EXPECT_EQ(s.text("P2GoldText"), c.shown);
  }
}

}  // namespace
}  // namespace ah::test
